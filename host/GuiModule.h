// What vantrel's GUI module (libVantrelGui.so, beside the program) offers the program:
// the window and every command that shows a window, draws or prints. Those need Qt
// and the editors' libraries; the program loads the module only when such a command
// runs, so that --help and the commands over projects, drivers and panels start
// without them.
#pragma once

#include <string>
#include <vector>

class CProtocolInfo;
class CPointStore;
class CSheetOwner;
class CString;

// The module's file name, looked for in the program's own folder only.
inline constexpr char kGuiModuleFile[] = "libVantrelGui.so";
// The one symbol the program looks up, with C linkage.
inline constexpr char kGuiModuleEntry[] = "VantrelGuiModule";
// The commands that draw or print without a window (the points' printed list, lcd,
// render, image, screen print) and the libraries they need (printing, pictures, the
// renderer, the screen editors' pages) are a module of their own beside it, which the
// GUI module loads the first time one of them runs, so that the main window starts
// without them. Its table is an SVantrelGui too, with only those entries filled.
inline constexpr char kDrawModuleFile[] = "libVantrelDraw.so";
inline constexpr char kDrawModuleEntry[] = "VantrelDrawModule";
// The property editors' pages (the points' pages and wizard, the screen objects' pages)
// and their libraries are a module too, which the window loads before it first opens
// the point wizard or an editor, and the wizard command before its wizard.
inline constexpr char kPagesModuleFile[] = "libVantrelPages.so";
inline constexpr char kPagesModuleEntry[] = "VantrelPagesModule";

// The pages module's table; `size` as in SVantrelGui.
struct SVantrelPages {
    unsigned size;
    void (*registerPages)();
};
using PagesModuleEntryFn = const SVantrelPages* (*)();

// The spreadsheet's printed point list (`points print`): the program loads the sheet's
// points into the store the printer makes, then has the printer print them.
class CPointsPrinter {
public:
    virtual ~CPointsPrinter() = default;
    // The store the spreadsheet's document keeps its points in; owned by the printer.
    virtual CPointStore* MakeStore(CSheetOwner* owner) = 0;
    // False with the reason in `message`.
    virtual bool Print(const char* file, CString& message, long& pages) = 0;
};

using GuiCommandFn = int (*)(const std::vector<std::string>& args);

// The module's entries. `size` is the module's sizeof(SVantrelGui): a module of
// another build with a different table is refused rather than called.
struct SVantrelGui {
    unsigned size;
    int (*runHostWindow)(const std::string& project);
    int (*runDriverSheet)(CProtocolInfo& driver);
    CPointsPrinter* (*makePointsPrinter)();  // the caller owns it; null without the spreadsheet's printing
    GuiCommandFn browse;
    GuiCommandFn wizard;
    GuiCommandFn screenPrint;  // the arguments after "screen print"
    GuiCommandFn lcd;          // null when the LCD control is not built
    GuiCommandFn render;       // null when the renderer is not built
    GuiCommandFn image;        // null when the picture readers are not built
};

using GuiModuleEntryFn = const SVantrelGui* (*)();

// ---- Usage texts of the commands the module runs: the program prints them without
// loading it, the module with its usage errors. ----

inline constexpr char kBrowseUsage[] =
    "browse <project> <table>\n"
    "      picks a record in the record browser (needs a display) and prints its keys,\n"
    "      one per column, separated by tabs; <table> is a record class (\"CKSSystemRec\")";

inline constexpr char kWizardUsage[] =
    "wizard <project> <panel> [<tag>]\n"
    "      runs the point wizard (needs a display) for a new point of <panel>, or to edit\n"
    "      the point <tag>; Finish writes the point into the project. Exit code 0 when\n"
    "      written, 3 when the wizard was closed without Finish";

inline constexpr char kLcdUsage[] =
    "lcd <panel type> [items file] -o <file.png>\n"
    "      draws the face of a text panel (type 0 to 5 or 9) with its character grid and\n"
    "      the items of the items file (see docs/commands.md: text, extext, region, box, graph,\n"
    "      bitmap, legend, key, snap; one per line) into a PNG picture";

inline constexpr char kRenderUsage[] =
    "render <project> <panel> <screen> -o <file.png> [--sim N] [--grid lines|dots[:spacing]]\n"
    "      draws the screen of a graphic panel (type 6, 7, 8 or 10) over the panel's face into\n"
    "      a PNG picture; --sim N shows it after N redraws of test mode (simulated point\n"
    "      values, blinking, movement); --grid draws the editor's grid (spacing 10 unless given);\n"
    "      a custom panel (type 10) takes its display size from the panel record\n"
    "  render --runtime <folder> <screen number> -o <file.png> [--type 6|7|8|10] [--sim N]\n"
    "      draws the screen with that record number from a prepared panel folder (its\n"
    "      DB%04d.zdb files) as the panel of the folder's panel record (DB0002.zdb) shows it;\n"
    "      --type overrides that type (6 when the folder has no panel record)";

inline constexpr char kImageUsage[] =
    "image import <project> <name> <file> --panel <panel> [--type <panel type>]\n"
    "      read a BMP, PNG or JPEG picture into the image record <name> of the panel\n"
    "      (replacing it); it must fit the panel's display. --type, when given, must be\n"
    "      the panel's own type (0 to 10)\n"
    "  image export <project> <name> <file.png> [--panel <panel>]\n"
    "      write the image record <name> as a picture (.png or .bmp keep every pixel, .jpg does not)";

#ifdef KS_HAVE_PLAINVALE
inline constexpr char kScreenPrintUsage[] =
    "screen print <project> <panel> <screen> <file.pdf>\n"
    "      prints the page of a screen (panel and name, the panel face in black and white,\n"
    "      its event scripts, function keys and points) into a PDF file; for a graphic\n"
    "      panel (types 6, 7, 8 and 10) the page holds panel and name and the display's picture";
#else
inline constexpr char kScreenPrintUsage[] =
    "screen print <project> <panel> <screen> <file.pdf>\n"
    "      prints the page of a screen into a PDF file (needs the simple screen editor)";
#endif

// vantrel render: one screen of a graphic panel drawn over the panel's face, as
// a picture, so that a screen can be looked at without the editor.
#include "DrawScreen.h"
#include "GuiCommands.h"
#include "GuiHost.h"
#include "OffscreenApplication.h"
#include "RuntimeReader.h"

#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"
#include "dao/DaoException.h"
#include "toolmere/FileUtils.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kDefaultGridSpacing = 10;
constexpr COLORREF kGridColour = RGB(128, 128, 128);
constexpr long kMaxSimulationSteps = 100000;
constexpr int kMinCustomSide = 32;
// Test mode draws trends from the renderer's random numbers: a fixed seed makes
// the same picture every time.
constexpr uint32_t kPictureSeed = 1;

struct SRenderArgs {
    std::string project, panel, screen, out;
    // A prepared panel folder in place of the project, its screens by number.
    std::string runtime;
    DWORD screenNumber = 0;
    // 0: not given; a runtime folder then takes its panel record's type.
    long type = 0;
    long steps = 0;
    int gridMode = 0;  // 1 lines, 2 dots, as the editor's grid settings number them
    int gridSpacing = kDefaultGridSpacing;
};

bool IsGraphicType(int type) { return type == 6 || type == 7 || type == 8 || type == 10; }

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel render: %s\n", message.c_str());
    return kExitFailed;
}

int Usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "vantrel render: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: vantrel %s\n", kRenderUsage);
    return kExitUsage;
}

bool ParseCount(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

bool ParseGrid(const std::string& text, SRenderArgs& args)
{
    const size_t colon = text.find(':');
    const std::string style = text.substr(0, colon);
    if (style != "lines" && style != "dots")
        return false;
    args.gridMode = style == "lines" ? 1 : 2;
    if (colon == std::string::npos)
        return true;
    long spacing = 0;
    if (!ParseCount(text.substr(colon + 1), 1, 1000, spacing))
        return false;
    args.gridSpacing = static_cast<int>(spacing);
    return true;
}

// The arguments; an empty problem with false asks for the usage alone.
bool ParseArgs(const std::vector<std::string>& args, SRenderArgs& parsed, std::string& problem)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "-o" && arg != "--sim" && arg != "--grid" && arg != "--runtime" && arg != "--type") {
            if (arg.size() > 1 && arg[0] == '-') {
                problem = "unknown option '" + arg + "'";
                return false;
            }
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            problem = arg + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (arg == "-o")
            parsed.out = value;
        else if (arg == "--runtime")
            parsed.runtime = value;
        else if (arg == "--type" && (!ParseCount(value, 6, 10, parsed.type) || !IsGraphicType(int(parsed.type)))) {
            problem = "--type is a graphic panel type: 6, 7, 8 or 10";
            return false;
        }
        else if (arg == "--sim" && !ParseCount(value, 1, kMaxSimulationSteps, parsed.steps)) {
            problem = "--sim needs a number of redraws from 1 to " + std::to_string(kMaxSimulationSteps);
            return false;
        } else if (arg == "--grid" && !ParseGrid(value, parsed)) {
            problem = "--grid is lines or dots, with an optional :spacing from 1 to 1000";
            return false;
        }
    }
    if (!parsed.runtime.empty()) {
        long number = 0;
        if (positional.size() != 1 || parsed.out.empty())
            return false;
        if (!ParseCount(positional[0], 1, 0x7FFFFFFF, number)) {
            problem = "the screen number '" + positional[0] + "' is not a record number from 1 up";
            return false;
        }
        parsed.screenNumber = static_cast<DWORD>(number);
        return true;
    }
    if (positional.size() != 3 || parsed.out.empty())
        return false;
    parsed.project = positional[0];
    parsed.panel = positional[1];
    parsed.screen = positional[2];
    return NamesFromTerminal({&parsed.panel, &parsed.screen}, problem);
}

std::string CodeText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    return std::string(text.GetString()) + " (code " + std::to_string(code) + ")";
}

// The project, open for as long as the command needs it.
class CRenderProject {
public:
    ~CRenderProject()
    {
        if (m_pDb)
            KSDBDisconnectFromDatabase(m_pDb);
    }
    UINT Open(const std::string& path)
    {
        const UINT code = KSDBConnectToDatabase(m_pDb, path.c_str());
        return code == KSDB_OLD_VERSION ? KSDB_OK : code;
    }
    CDaoDatabase* Db() const { return m_pDb; }

private:
    CDaoDatabase* m_pDb = nullptr;
};

// Reads the record whose keys are filled; a missing one is an error of its own,
// and so is one whose stored data does not read back: the project opened, so it
// is that record that is damaged, not the database.
bool ReadKeyed(CDaoDatabase* db, CKSRecord& record, const std::string& missing, const std::string& damaged,
               std::string& problem)
{
    const UINT code = KSDBReadRecord(db, &record);
    if (code == KSDB_OK)
        return true;
    if (code == KSDB_READ_NOT_FOUND)
        problem = missing;
    else if (code == DAOERR_NOT_A_DATABASE)
        problem = damaged + " is damaged and cannot be read";
    else
        problem = CodeText(code);
    return false;
}

QGuiApplication* StartPictureApp(std::unique_ptr<QGuiApplication>& owner)
{
    // The picture needs no display: the fonts and images work offscreen.
    if (!QCoreApplication::instance())
        owner = StartOffscreenApplication<QGuiApplication>();
    return owner.get();
}

int Render(const SRenderArgs& args)
{
    CRenderProject project;
    if (const UINT code = project.Open(args.project))
        return Fail(args.project + ": " + CodeText(code));
    std::string problem;
    CKSPanelRec panel;
    panel.m_TagName = args.panel.c_str();
    const std::string panelName = TextForTerminal(panel.m_TagName);
    if (!ReadKeyed(project.Db(), panel, args.project + ": there is no panel '" + panelName + "'",
                   args.project + ": the panel '" + panelName + "'", problem))
        return Fail(problem);
    if (!IsGraphicType(panel.m_PanelType))
        return Fail("the panel '" + args.panel + "' is of type " + std::to_string(panel.m_PanelType) +
                    ", not a graphic panel (6, 7, 8 or 10)");
    CKSScreenRec screen;
    screen.m_TagName = args.screen.c_str();
    screen.m_PanelName = args.panel.c_str();
    screen.m_PanelType = panel.m_PanelType;  // a graphic screen stores its background colour
    const std::string screenName = TextForTerminal(screen.m_TagName);
    if (!ReadKeyed(project.Db(), screen, args.project + ": the panel '" + panelName + "' has no screen '" + screenName + "'",
                   args.project + ": the screen '" + screenName + "' of the panel '" + panelName + "'", problem))
        return Fail(problem);
    // A custom panel's display beyond what the renderer draws is refused rather
    // than drawn into a picture of gigabytes.
    if (panel.m_PanelType == static_cast<int>(EScreenType::eGraphicCustom) &&
        (panel.m_XSize > kMaxDisplaySide || panel.m_YSize > kMaxDisplaySide))
        return Fail("the panel '" + panelName + "' has a display of " + std::to_string(panel.m_XSize) + " x " +
                    std::to_string(panel.m_YSize) + " pixels; the largest drawn is " + std::to_string(kMaxDisplaySide) +
                    " x " + std::to_string(kMaxDisplaySide));

    std::unique_ptr<QGuiApplication> app;
    StartPictureApp(app);
    // The custom panel's display size is the panel record's; a record still
    // holding a text panel's size in characters gets the renderer's default.
    const bool sized = panel.m_XSize >= kMinCustomSide && panel.m_YSize >= kMinCustomSide;
    SDrawScreenHost host{project.Db(), &screen, sized ? panel.m_XSize : 0, sized ? panel.m_YSize : 0};
    CDrawScreen draw;
    draw.Init(static_cast<EScreenType>(panel.m_PanelType), &host);
    draw.SetBackgroundColour(screen.m_BackgroundColour);
    // Test mode first: it never shows the grid.
    draw.m_bSimulate = args.steps > 0 ? 1 : 0;
    draw.EraseBackground();
    draw.GetPointList(&screen);
    draw.Random().Seed(kPictureSeed);
    if (args.gridMode)
        draw.SetupGrid(args.gridMode, args.gridSpacing, kGridColour, false);
    for (long i = 0; i < std::max(args.steps, 1L); ++i)
        draw.Redraw(&screen);
    const QImage picture = draw.PaintWindow();
    if (!picture.save(QString::fromLocal8Bit(args.out.c_str()), "PNG"))
        return Fail("cannot write '" + args.out + "'");
    std::printf("%s: screen '%s' of panel '%s' (type %d), %dx%d\n", args.out.c_str(),
                TextForTerminal(screen.m_TagName).c_str(), TextForTerminal(panel.m_TagName).c_str(),
                panel.m_PanelType, picture.width(), picture.height());
    return kExitOk;
}

bool SavePicture(CDrawScreen& draw, const std::string& out)
{
    return draw.PaintWindow().save(QString::fromLocal8Bit(out.c_str()), "PNG");
}

// The panel record of a prepared folder with the panel's type. The packed record
// does not hold the type; its layout and its display grid tell it: only a custom
// panel (10) packs its four further settings, and the graphic models differ in the
// size of their text grid (40 x 15 for types 6 and 7, which share their display,
// 80 x 30 for type 8).
bool ReadFolderPanel(const std::string& folder, CKSPanelRec& panel, std::string& problem)
{
    for (const EScreenType type : {EScreenType::eGraphicCustom, EScreenType::eGraphic640}) {
        CRuntimeDatabase reader(type, folder.c_str());
        panel.m_PanelType = static_cast<int>(type);
        if (reader.ReadRecord(&panel, 2, 1) != 0)
            continue;
        if (type == EScreenType::eGraphic640) {
            SPanelInfo small;
            small.SetPanelType(EScreenType::eGraphic320);
            const bool isSmall = panel.m_XSize == small.m_nColumns && panel.m_YSize == small.m_nRows;
            panel.m_PanelType = static_cast<int>(isSmall ? EScreenType::eGraphic320 : EScreenType::eGraphic640);
        }
        return true;
    }
    problem = "the panel record of '" + folder + "' (" + CRuntimeDatabase::FileName(2).GetString() +
              ") is not that of a graphic panel; give --type";
    return false;
}

// A screen of a prepared panel folder, read by its record number as a panel reads it.
int RenderRuntime(const SRenderArgs& args)
{
    namespace fs = std::filesystem;
    std::string problem;
    const fs::path folder(args.runtime);
    CString unseen;
    const EPathKind kind = LookAtPath(args.runtime.c_str(), unseen);
    if (kind == EPathKind::Unknown)
        return Fail(unseen.GetString());
    if (kind != EPathKind::Folder)
        return Fail("'" + args.runtime + "' is not a folder");
    const std::string screens = folder / CRuntimeDatabase::FileName(1).GetString();
    if (const EPathKind file = LookAtPath(screens.c_str(), unseen); file == EPathKind::Unknown)
        return Fail(unseen.GetString());
    else if (file == EPathKind::Missing)
        return Fail("'" + args.runtime + "' holds no screens (" + CRuntimeDatabase::FileName(1).GetString() + ")");
    // The panel the folder was prepared for: its type and, for a custom panel, its size.
    CKSPanelRec panel;
    panel.m_PanelType = static_cast<int>(EScreenType::eGraphic320);
    const std::string panelFile = folder / CRuntimeDatabase::FileName(2).GetString();
    const EPathKind panelKind = LookAtPath(panelFile.c_str(), unseen);
    if (panelKind == EPathKind::Unknown)
        return Fail(unseen.GetString());
    const bool hasPanel = panelKind != EPathKind::Missing;
    if (hasPanel && !ReadFolderPanel(args.runtime, panel, problem))
        return Fail(problem);
    const int type = args.type != 0 ? static_cast<int>(args.type) : panel.m_PanelType;
    const bool sized = hasPanel && type == panel.m_PanelType && panel.m_XSize >= kMinCustomSide &&
                       panel.m_YSize >= kMinCustomSide;
    std::unique_ptr<QGuiApplication> app;
    StartPictureApp(app);
    // No project: points and pictures come from the folder too.
    SDrawScreenHost host{nullptr, nullptr, sized ? panel.m_XSize : 0, sized ? panel.m_YSize : 0};
    CDrawScreen draw;
    draw.Init(static_cast<EScreenType>(type), &host);
    draw.SetRuntimeFolder(args.runtime.c_str());
    draw.m_bSimulate = args.steps > 0 ? 1 : 0;
    CKSScreenRec* screen = draw.ChangeScreen(args.screenNumber);
    const std::string what = "screen " + std::to_string(args.screenNumber) + " of '" + args.runtime + "'";
    if (!screen) {
        const int status = draw.GetRuntimeStatus();
        if (status == static_cast<int>(KSDB_NO_RECORD))
            return Fail("there is no " + what);
        // A damaged screen still gives its picture: the display marked with the error box.
        draw.MarkUnreadableScreen();
        SavePicture(draw, args.out);
        return Fail(what + " cannot be read: " + CodeText(static_cast<UINT>(status)));
    }
    draw.SetBackgroundColour(screen->m_BackgroundColour);
    draw.EraseBackground();
    draw.Random().Seed(kPictureSeed);
    if (args.gridMode)
        draw.SetupGrid(args.gridMode, args.gridSpacing, kGridColour, false);
    for (long i = 0; i < std::max(args.steps, 1L); ++i)
        draw.Redraw(screen);
    if (!SavePicture(draw, args.out))
        return Fail("cannot write '" + args.out + "'");
    std::printf("%s: %s ('%s'), %dx%d\n", args.out.c_str(), what.c_str(), TextForTerminal(screen->m_TagName).c_str(),
                draw.PaintWindow().width(), draw.PaintWindow().height());
    return kExitOk;
}

}  // namespace

int RunRender(const std::vector<std::string>& args)
{
    SRenderArgs parsed;
    std::string problem;
    if (!ParseArgs(args, parsed, problem))
        return Usage(problem);
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    const int result = parsed.runtime.empty() ? Render(parsed) : RenderRuntime(parsed);
    KSDBTerminate();
    return result;
}


// vantrel panel, device and screen: a project made from a script, as the window
// makes it by hand: panels with their system points, devices on the panels'
// ports, screens added, renamed and removed. Each change is one transaction.
#include "GuiHost.h"
#include "HostCommand.h"
#include "HostProject.h"
#include "ProjectOperations.h"
#include "database/KSDB.h"
#include "include/PanelInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// kExitFailed covers refusals by the project and unacceptable values, such as a port of 300;
// kExitUsage is for a command line with the wrong shape, such as a missing word or an unknown
// option.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The text follows "usage: vantrel " in Dispatch, so its first line has no indent. The actions and
// options it names are accepted only if they also stand in the table in RunPanel.
const char kPanelUsage[] =
    "panel add <project> <name> --type N [--revision A|B]\n"
    "      adds a panel of type N (see 'vantrel panel types') for hardware revision A or B\n"
    "      (B when not given), with the system points its model keeps\n"
    "  panel list <project>\n"
    "      the panels: name, type, revision, ports, devices, screens and points\n"
    "  panel remove <project> <name>\n"
    "      removes a panel with its screens, points, scripts, recipes and images\n"
    "  panel set <project> <name> [--start <screen>] [--size <width>x<height>]\n"
    "      sets the screen the panel starts with (\"\" for none) and, only for a custom\n"
    "      graphic panel (type 10), its display's size in pixels (32 to 2048 each)\n"
    "  panel types\n"
    "      the panel types";

// The limits for port and model numbers are checked in AddDevice; the names of the options have to
// match the table in RunDevice.
const char kDeviceUsage[] =
    "device add <project> <panel> <name> --protocol <entry> --port N --address A [--model M]\n"
    "      adds a device on port N of the panel (a new port after its last one speaks the\n"
    "      protocol; an existing one must speak it already); the protocol's driver checks the\n"
    "      address for the model M (the driver's first choice when not given). <entry> is a\n"
    "      registered protocol (see 'vantrel driver list')\n"
    "  device list <project> [<panel>]\n"
    "      the devices: panel, port, protocol, name, address and model";

const char kScreenUsage[] =
    "screen add <project> <panel> <name> [--number N]\n"
    "      adds an empty screen to the panel, graphic or text by the panel's type; name and\n"
    "      number are unique in the panel (the number after the panel's highest when not given)\n"
    "  screen rename <project> <panel> <name> <new name>\n"
    "      renames a screen and every name of it in the panel's records (starting screen,\n"
    "      keys, touch operations, screen groups, point events)\n"
    "  screen remove <project> <panel> <name> [--force]\n"
    "      removes a screen; one that records of the panel still name is refused, naming\n"
    "      them, unless --force is given (a panel starting with it then starts with none)";

// The words of a command line after its action, with its "--option value" pairs
// taken out.
struct SArguments {
    // words[0] is the project's path for the actions that open one; the names follow in the order
    // of the usage text.
    std::vector<std::string> words;
    // Keys keep their dashes, as in "--type". These raw texts serve for numbers and fixed letters;
    // names are taken from `values`.
    std::map<std::string, std::string> options;
    // Not empty when Split stopped early; the words and options are then incomplete and no action
    // may run on them.
    std::string problem;
    // The words and option values in the project's code page (the project's path,
    // words[0], is the file system's and is used as typed).
    std::vector<CString> texts;
    // Has the same keys as `options` once ToProjectTexts has succeeded.
    std::map<std::string, CString> values;
    // Text(0) is empty, because the path is not converted; use words[0] for it.
    CString Text(size_t word) const { return texts[word]; }
    // Throws std::out_of_range for an option that was not given, so callers look it up in
    // `options` first.
    CString Value(const char* option) const { return values.at(option); }
};

// The arguments as the project keeps its texts; false with the reason.
bool ToProjectTexts(SArguments& a, CString& error)
{
    // Sized to match `words`, so that one index serves both; entry 0 stays empty.
    a.texts.resize(a.words.size());
    for (size_t i = 1; i < a.words.size(); ++i)
        if (!TextFromTerminal(a.words[i], a.texts[i], error))
            return false;
    for (const auto& [option, value] : a.options)
        if (!TextFromTerminal(value, a.values[option], error))
            return false;
    return true;
}

// Starts after the action in args[0]. {"add", "plant.db", "Line1", "--type", "4"} gives the words
// "plant.db" and "Line1" and the option "--type" with "4". Options may stand anywhere among the
// words, and a repeated one keeps its last value.
SArguments Split(const std::vector<std::string>& args, std::initializer_list<const char*> known)
{
    SArguments out;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "--" and anything with a single dash, such as "-5", count as words.
        if (word.size() < 3 || word.compare(0, 2, "--") != 0) {
            out.words.push_back(word);
            continue;
        }
        bool isKnown = false;
        for (const char* option : known)
            isKnown = isKnown || word == option;
        if (!isKnown) {
            out.problem = "unknown option '" + word + "'";
            return out;
        }
        // A switch takes no value.
        if (word == "--force") {
            // The key alone is the signal; RemoveScreen asks only whether it is there.
            out.options[word] = std::string();
            continue;
        }
        if (i + 1 >= args.size()) {
            out.problem = word + " needs a value";
            return out;
        }
        // The next argument is taken whatever it looks like, so a value may begin with dashes or
        // be empty, as in --start "". The increment keeps the loop from reading it again as a
        // word.
        out.options[word] = args[++i];
    }
    return out;
}

// Accepts decimal text within low and high, both included. "12x" fails because parsing stops at
// the x, and an empty text fails by its own test, since strtol would call it 0. `value` is left
// untouched on failure, which AddScreen relies on for its default.
bool ReadNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't reset it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || n < low || n > high)
        return false;
    value = n;
    return true;
}

// Looks at all arguments, option values included, so help wins even where the rest of the line is
// incomplete.
bool WantsHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

// One line on standard error for every refusal; its names are the project's texts.
int Fail(const char* command, const CString& message)
{
    std::fprintf(stderr, "vantrel %s: %s\n", command, TextForTerminal(message).c_str());
    return kExitFailed;
}

std::string Shown(const CString& text) { return TextForTerminal(text); }

int Usage(const char* command, const std::string& problem)
{
    std::fprintf(stderr, "vantrel %s: %s (see 'vantrel %s --help')\n", command, problem.c_str(), command);
    return kExitUsage;
}

// Opens the command's project and runs `work` on it (the project's operations, the
// project, the error to fill); the exit code, after the one line of a refusal.
template <class Work>
int OnProject(const char* command, const std::string& path, Work&& work)
{
    // `work` prints its own success lines and returns true, or fills `error` and returns false.
    // The actions capture by reference, which holds because `work` runs before this function
    // returns.
    if (const UINT code = KSDBInit())
        return Fail(command, "the project database cannot start: " + CHostProject::ErrorText(code));
    CHostProject project;
    if (const UINT code = project.Open(path.c_str())) {
        // The path is the file system's text, printed as it was typed.
        std::fprintf(stderr, "vantrel %s: %s: %s\n", command, path.c_str(),
                     TextForTerminal(CHostProject::ErrorText(code)).c_str());
        return kExitFailed;
    }
    // Built on the opened database and declared after the project, so it is destroyed before the
    // project is.
    CProjectOperations operations(project.Database());
    CString error;
    if (!work(operations, project, error))
        return Fail(command, error);
    return kExitOk;
}

// ---- panel -----------------------------------------------------------------------------

int AddPanel(const SArguments& a)
{
    if (a.words.size() != 2)
        return Usage("panel", "add needs a project and a panel name");
    SNewPanel panel;
    panel.name = a.Text(1);
    const auto type = a.options.find("--type");
    long value = 0;
    if (type == a.options.end())
        return Usage("panel", "add needs the panel type: --type N");
    // The limits are repeated in the message below and have to change with it.
    if (!ReadNumber(type->second, 0, 10, value))
        return Fail("panel", "'" + a.Value("--type") +
                                 "' is no panel type: the types are 0 to 10 (see 'vantrel panel types')");
    panel.type = static_cast<int>(value);
    if (const auto revision = a.options.find("--revision"); revision != a.options.end()) {
        if (revision->second != "A" && revision->second != "B" && revision->second != "a" && revision->second != "b")
            return Fail("panel", "'" + a.Value("--revision") + "' is no hardware revision: give A or B");
        // Revision A is stored as 0 and B as 1; the listings translate them back the same way.
        // Without the option the value SNewPanel starts with stays.
        panel.revision = (revision->second == "A" || revision->second == "a") ? 0 : 1;
    }
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        // The success line comes after the operation has returned true, so a script reading the
        // output doesn't see a panel announced that was refused.
        if (!operations.AddPanel(panel, error))
            return false;
        std::printf("panel '%s' added: type %d (%s), revision %c\n", Shown(panel.name).c_str(), panel.type,
                    PanelTypeDescription(panel.type).GetString(), panel.revision == 0 ? 'A' : 'B');
        return true;
    });
}

int ListPanels(const SArguments& a)
{
    if (a.words.size() != 1)
        return Usage("panel", "list needs the project");
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        std::vector<SPanelSummary> panels;
        if (!operations.ListPanels(panels, error))
            return false;
        // Columns are separated by tabs for scripts, and the heading is printed even when the
        // project has no panels.
        std::printf("Panel\tType\tRevision\tPorts\tDevices\tScreens\tPoints\n");
        for (const SPanelSummary& panel : panels)
            std::printf("%s\t%d\t%c\t%d\t%d\t%u\t%u\n", Shown(panel.name).c_str(), panel.type,
                        panel.revision == 0 ? 'A' : 'B', panel.ports, panel.devices, panel.screens, panel.points);
        return true;
    });
}

int RemovePanel(const SArguments& a)
{
    if (a.words.size() != 2)
        return Usage("panel", "remove needs a project and a panel name");
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RemovePanel(a.Text(1), error))
            return false;
        std::printf("panel '%s' removed with its records\n", Shown(a.Text(1)).c_str());
        return true;
    });
}

// "640x480" (or "640 x 480") as two numbers.
bool ReadSize(const std::string& text, int& width, int& height)
{
    // Splits at the first x: "640x480" gives "640" and "480". In "640x480x2" the second part is
    // "480x2", which ReadNumber refuses.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    std::string w = text.substr(0, x), h = text.substr(x + 1);
    // A part made only of spaces becomes empty: the first erase removes everything, and in the
    // second npos + 1 wraps to 0. ReadNumber then refuses it.
    const auto trim = [](std::string& t) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
    };
    trim(w);
    trim(h);
    long cx = 0, cy = 0;
    // Only checks that these are plausible numbers; the narrower limits in the usage text are not
    // tested here. The lower limit of 1 matters, since SetPanel reads a width of 0 as no size
    // given.
    if (!ReadNumber(w, 1, 0xFFFF, cx) || !ReadNumber(h, 1, 0xFFFF, cy))
        return false;
    // Both are written only after both parts were read, so a refused size leaves the caller's
    // values as they were.
    width = static_cast<int>(cx);
    height = static_cast<int>(cy);
    return true;
}

int SetPanel(const SArguments& a)
{
    if (a.words.size() != 2)
        return Usage("panel", "set needs a project and a panel name");
    SPanelProperties properties;
    if (a.options.count("--start")) {
        // A flag of its own is needed because an empty name is a valid request: it means the panel
        // starts with no screen.
        properties.setStart = true;
        properties.startingScreen = a.Value("--start");
    }
    if (const auto size = a.options.find("--size"); size != a.options.end()) {
        if (!ReadSize(size->second, properties.width, properties.height))
            return Fail("panel", "'" + a.Value("--size") + "' is no display size: give <width>x<height> in pixels");
    }
    // --start "" passes this test through the flag. Without either option there would be nothing
    // to change, so the project is not opened.
    if (!properties.setStart && properties.width == 0)
        return Usage("panel", "set needs --start or --size");
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.SetPanelProperties(a.Text(1), properties, error))
            return false;
        // The temporary string behind c_str() lives until the end of the whole printf statement,
        // so the pointer is still valid when it is printed.
        if (properties.setStart)
            std::printf("panel '%s' starts with %s\n", Shown(a.Text(1)).c_str(),
                        properties.startingScreen.IsEmpty()
                            ? "no screen"
                            : ("the screen '" + Shown(properties.startingScreen) + "'").c_str());
        if (properties.width != 0)
            std::printf("panel '%s' has a display of %d x %d pixels\n", Shown(a.Text(1)).c_str(), properties.width,
                        properties.height);
        return true;
    });
}

// Works without a project, so it doesn't go through OnProject.
int ListPanelTypes(const SArguments& a)
{
    if (!a.words.empty())
        return Usage("panel", "types takes no arguments");
    for (const SPanelTypeChoice& choice : PanelTypeChoices())
        std::printf("%2d  %s\n", choice.type, choice.text.GetString());
    return kExitOk;
}

// ---- device ----------------------------------------------------------------------------

int AddDevice(const SArguments& a)
{
    if (a.words.size() != 3)
        return Usage("device", "add needs a project, a panel and a device name");
    SNewDevice device;
    device.panel = a.Text(1);
    device.name = a.Text(2);
    // Checked before the values are read, because Value throws for a missing option. The first one
    // missing, in this order, is the one reported.
    for (const char* option : {"--protocol", "--port", "--address"})
        if (!a.options.count(option))
            return Usage("device", std::string("add needs ") + option);
    device.protocol = a.Value("--protocol");
    device.address = a.Value("--address");
    long value = 0;
    // Tests only the range of the number; whether the port fits the panel and speaks the protocol
    // is left to AddDevice of the operations.
    if (!ReadNumber(a.options.at("--port"), 1, 255, value))
        return Fail("device", "'" + a.Value("--port") + "' is no port number");
    device.port = static_cast<int>(value);
    // Without --model the device keeps the model SNewDevice starts with. `value` is reused here,
    // after the port has been copied out of it.
    if (const auto model = a.options.find("--model"); model != a.options.end()) {
        if (!ReadNumber(model->second, 0, 255, value))
            return Fail("device", "'" + a.Value("--model") + "' is no model number");
        device.model = static_cast<int>(value);
    }
    return OnProject("device", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.AddDevice(device, error))
            return false;
        std::printf("device '%s' added to port %d of the panel '%s' (%s, address %s)\n", Shown(device.name).c_str(),
                    device.port, Shown(device.panel).c_str(), Shown(device.protocol).c_str(),
                    Shown(device.address).c_str());
        return true;
    });
}

int ListDevices(const SArguments& a)
{
    if (a.words.empty() || a.words.size() > 2)
        return Usage("device", "list needs the project (and may name a panel)");
    return OnProject("device", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        std::vector<SDeviceSummary> devices;
        // Without a panel name an empty text is passed, which asks for the devices of the whole
        // project.
        if (!operations.ListDevices(a.words.size() == 2 ? a.Text(1) : CString(), devices, error))
            return false;
        std::printf("Panel\tPort\tProtocol\tDevice\tAddress\tModel\n");
        for (const SDeviceSummary& device : devices)
            std::printf("%s\t%d\t%s\t%s\t%s\t%d\n", Shown(device.panel).c_str(), device.port,
                        Shown(device.protocol).c_str(), Shown(device.name).c_str(), Shown(device.address).c_str(),
                        device.model);
        return true;
    });
}

// ---- screen ----------------------------------------------------------------------------

int AddScreen(const SArguments& a)
{
    if (a.words.size() != 3)
        return Usage("screen", "add needs a project, a panel and a screen name");
    // 0 means not given, which can't clash with a real number because the option accepts 1 and up.
    long number = 0;
    if (const auto given = a.options.find("--number"); given != a.options.end() &&
                                                       !ReadNumber(given->second, 1, 0x7FFFFFFF, number))
        return Fail("screen", "'" + a.Value("--number") + "' is no screen number: numbers are 1 to 2147483647");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject& project, CString& error) {
        // Done here and not earlier because the next number has to come from the opened project.
        // `number` is captured by reference, so the success line prints the number really used.
        if (number == 0)
            number = operations.NextScreenNumber(a.Text(1));
        if (!operations.AddScreen(a.Text(1), a.Text(2), static_cast<LONG>(number), error))
            return false;
        // The type is asked for by panel, since it is the panel that decides between graphic and
        // text screens.
        const int type = project.ScreenType(a.Text(1));
        std::printf("screen '%s' (number %ld, %s) added to the panel '%s'\n", Shown(a.Text(2)).c_str(), number,
                    IsGraphicScreenType(static_cast<EScreenType>(type)) ? "graphic" : "text",
                    Shown(a.Text(1)).c_str());
        return true;
    });
}

int RenameScreen(const SArguments& a)
{
    // The words are the project, the panel, the present name and the new name, which become
    // Text(1) to Text(3) after the path.
    if (a.words.size() != 4)
        return Usage("screen", "rename needs a project, a panel, the screen and its new name");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RenameScreen(a.Text(1), a.Text(2), a.Text(3), error))
            return false;
        std::printf("screen '%s' of the panel '%s' renamed '%s'\n", Shown(a.Text(2)).c_str(), Shown(a.Text(1)).c_str(),
                    Shown(a.Text(3)).c_str());
        return true;
    });
}

int RemoveScreen(const SArguments& a)
{
    if (a.words.size() != 3)
        return Usage("screen", "remove needs a project, a panel and a screen name");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RemoveScreen(a.Text(1), a.Text(2), error, a.options.count("--force") != 0)) {
            // Recognises this refusal by its wording, as there is no separate code for it. If that
            // phrase is changed where the message is made, the hint about --force disappears
            // without any error. Other refusals, such as an unknown screen, are passed on
            // unchanged.
            if (error.Find(" is still used by ") >= 0)
                error += "; give --force to remove it all the same";
            return false;
        }
        std::printf("screen '%s' removed from the panel '%s'\n", Shown(a.Text(2)).c_str(), Shown(a.Text(1)).c_str());
        return true;
    });
}

// ---- dispatch --------------------------------------------------------------------------

struct SAction {
    // Compared with the first argument exactly, so case matters.
    const char* name;
    int (*run)(const SArguments&);
    // The options Split accepts for this action; others are refused as unknown. The list doesn't
    // own its elements, which live as long as the table in the call to Dispatch, so an SAction
    // must not be kept after that call.
    std::initializer_list<const char*> options;
};

// Runs one command line from start to end: help first, then the action's row, its options, the
// conversion of texts, and the action itself. An action can therefore count on known options and
// filled texts, but has to check the number of its words and the options it requires.
int Dispatch(const char* command, const char* usage, std::initializer_list<SAction> actions,
             const std::vector<std::string>& args)
{
    if (WantsHelp(args)) {
        std::printf("usage: vantrel %s\n", usage);
        return kExitOk;
    }
    if (args.empty())
        return Usage(command, "name an action");
    for (const SAction& action : actions) {
        if (args[0] != action.name)
            continue;
        SArguments split = Split(args, action.options);
        // Has to come before the conversion, since after a problem the split is only partly
        // filled.
        if (!split.problem.empty())
            return Usage(command, split.problem);
        CString error;
        if (!ToProjectTexts(split, error))
            return Fail(command, error);
        return action.run(split);
    }
    return Usage(command, "unknown action '" + args[0] + "'");
}

// A new action needs a row here and its lines in kPanelUsage. The options belong to one action
// each, so "panel list" refuses --type.
int RunPanel(const std::vector<std::string>& args)
{
    return Dispatch("panel", kPanelUsage,
                    {{"add", AddPanel, {"--type", "--revision"}},
                     {"list", ListPanels, {}},
                     {"remove", RemovePanel, {}},
                     {"set", SetPanel, {"--start", "--size"}},
                     {"types", ListPanelTypes, {}}},
                    args);
}

int RunDevice(const std::vector<std::string>& args)
{
    return Dispatch("device", kDeviceUsage,
                    {{"add", AddDevice, {"--protocol", "--port", "--address", "--model"}}, {"list", ListDevices, {}}},
                    args);
}

const std::string& ScreenUsage()
{
    // Joined at the first call and kept in a static, so the reference returned and the c_str()
    // that RunScreen passes on stay valid.
    static const std::string usage = std::string(kScreenUsage) + "\n  " + kScreenPrintUsage;
    return usage;
}

int RunScreen(const std::vector<std::string>& args)
{
    // "print" reads its own arguments, so it gets the rest of the line without the action word and
    // has no row in the table below. With --help it goes on to Dispatch instead, which prints the
    // joined usage that includes its text.
    if (!args.empty() && args[0] == "print" && !WantsHelp(args))
        return RunScreenPrint(std::vector<std::string>(args.begin() + 1, args.end()));
    return Dispatch("screen", ScreenUsage().c_str(),
                    {{"add", AddScreen, {"--number"}},
                     {"rename", RenameScreen, {}},
                     {"remove", RemoveScreen, {"--force"}}},
                    args);
}

}  // namespace

KS_HOST_COMMAND("panel", kPanelUsage, RunPanel);
KS_HOST_COMMAND("device", kDeviceUsage, RunDevice);
KS_HOST_COMMAND("screen", ScreenUsage(), RunScreen);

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

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kPanelUsage[] =
    "panel add <project> <name> --type N [--revision A|B]\n"
    "      adds a panel of type N (see 'vantrel panel types') for hardware revision A or B\n"
    "      (B when not given), with the system points its model keeps\n"
    "  panel list <project>\n"
    "      the panels: name, type, revision, ports, devices, screens and points\n"
    "  panel remove <project> <name>\n"
    "      removes a panel with its screens, points, scripts, recipes and images\n"
    "  panel types\n"
    "      the panel types";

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
    "      renames a screen (a panel starting with it starts with it under its new name)\n"
    "  screen remove <project> <panel> <name>\n"
    "      removes a screen (a panel starting with it then starts with none)";

// The words of a command line after its action, with its "--option value" pairs
// taken out.
struct SArguments {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    std::string problem;
};

SArguments Split(const std::vector<std::string>& args, std::initializer_list<const char*> known)
{
    SArguments out;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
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
        if (i + 1 >= args.size()) {
            out.problem = word + " needs a value";
            return out;
        }
        out.options[word] = args[++i];
    }
    return out;
}

bool ReadNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || n < low || n > high)
        return false;
    value = n;
    return true;
}

bool WantsHelp(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

// One line on standard error for every refusal.
int Fail(const char* command, const CString& message)
{
    std::fprintf(stderr, "vantrel %s: %s\n", command, message.GetString());
    return kExitFailed;
}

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
    if (const UINT code = KSDBInit())
        return Fail(command, "the project database cannot start: " + CHostProject::ErrorText(code));
    CHostProject project;
    if (const UINT code = project.Open(path.c_str()))
        return Fail(command, CString(path.c_str()) + ": " + CHostProject::ErrorText(code));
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
    panel.name = a.words[1].c_str();
    const auto type = a.options.find("--type");
    long value = 0;
    if (type == a.options.end())
        return Usage("panel", "add needs the panel type: --type N");
    if (!ReadNumber(type->second, 0, 10, value))
        return Fail("panel", "'" + CString(type->second.c_str()) +
                                 "' is no panel type: the types are 0 to 10 (see 'vantrel panel types')");
    panel.type = static_cast<int>(value);
    if (const auto revision = a.options.find("--revision"); revision != a.options.end()) {
        if (revision->second != "A" && revision->second != "B" && revision->second != "a" && revision->second != "b")
            return Fail("panel", "'" + CString(revision->second.c_str()) + "' is no hardware revision: give A or B");
        panel.revision = (revision->second == "A" || revision->second == "a") ? 0 : 1;
    }
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.AddPanel(panel, error))
            return false;
        std::printf("panel '%s' added: type %d (%s), revision %c\n", TextForTerminal(panel.name).c_str(), panel.type,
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
        std::printf("Panel\tType\tRevision\tPorts\tDevices\tScreens\tPoints\n");
        for (const SPanelSummary& panel : panels)
            std::printf("%s\t%d\t%c\t%d\t%d\t%u\t%u\n", TextForTerminal(panel.name).c_str(), panel.type,
                        panel.revision == 0 ? 'A' : 'B', panel.ports, panel.devices, panel.screens, panel.points);
        return true;
    });
}

int RemovePanel(const SArguments& a)
{
    if (a.words.size() != 2)
        return Usage("panel", "remove needs a project and a panel name");
    return OnProject("panel", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RemovePanel(a.words[1].c_str(), error))
            return false;
        std::printf("panel '%s' removed with its records\n", a.words[1].c_str());
        return true;
    });
}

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
    device.panel = a.words[1].c_str();
    device.name = a.words[2].c_str();
    for (const char* option : {"--protocol", "--port", "--address"})
        if (!a.options.count(option))
            return Usage("device", std::string("add needs ") + option);
    device.protocol = a.options.at("--protocol").c_str();
    device.address = a.options.at("--address").c_str();
    long value = 0;
    if (!ReadNumber(a.options.at("--port"), 1, 255, value))
        return Fail("device", "'" + CString(a.options.at("--port").c_str()) + "' is no port number");
    device.port = static_cast<int>(value);
    if (const auto model = a.options.find("--model"); model != a.options.end()) {
        if (!ReadNumber(model->second, 0, 255, value))
            return Fail("device", "'" + CString(model->second.c_str()) + "' is no model number");
        device.model = static_cast<int>(value);
    }
    return OnProject("device", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.AddDevice(device, error))
            return false;
        std::printf("device '%s' added to port %d of the panel '%s' (%s, address %s)\n",
                    TextForTerminal(device.name).c_str(), device.port, TextForTerminal(device.panel).c_str(),
                    device.protocol.GetString(), TextForTerminal(device.address).c_str());
        return true;
    });
}

int ListDevices(const SArguments& a)
{
    if (a.words.empty() || a.words.size() > 2)
        return Usage("device", "list needs the project (and may name a panel)");
    return OnProject("device", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        std::vector<SDeviceSummary> devices;
        if (!operations.ListDevices(a.words.size() == 2 ? a.words[1].c_str() : "", devices, error))
            return false;
        std::printf("Panel\tPort\tProtocol\tDevice\tAddress\tModel\n");
        for (const SDeviceSummary& device : devices)
            std::printf("%s\t%d\t%s\t%s\t%s\t%d\n", TextForTerminal(device.panel).c_str(), device.port,
                        device.protocol.GetString(), TextForTerminal(device.name).c_str(),
                        TextForTerminal(device.address).c_str(), device.model);
        return true;
    });
}

// ---- screen ----------------------------------------------------------------------------

int AddScreen(const SArguments& a)
{
    if (a.words.size() != 3)
        return Usage("screen", "add needs a project, a panel and a screen name");
    long number = 0;
    if (const auto given = a.options.find("--number"); given != a.options.end() &&
                                                       !ReadNumber(given->second, 1, 0x7FFFFFFF, number))
        return Fail("screen", "'" + CString(given->second.c_str()) + "' is no screen number: numbers start at 1");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject& project, CString& error) {
        if (number == 0)
            number = operations.NextScreenNumber(a.words[1].c_str());
        if (!operations.AddScreen(a.words[1].c_str(), a.words[2].c_str(), number, error))
            return false;
        const int type = project.ScreenType(a.words[1].c_str());
        std::printf("screen '%s' (number %ld, %s) added to the panel '%s'\n", a.words[2].c_str(), number,
                    IsGraphicScreenType(static_cast<EScreenType>(type)) ? "graphic" : "text", a.words[1].c_str());
        return true;
    });
}

int RenameScreen(const SArguments& a)
{
    if (a.words.size() != 4)
        return Usage("screen", "rename needs a project, a panel, the screen and its new name");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RenameScreen(a.words[1].c_str(), a.words[2].c_str(), a.words[3].c_str(), error))
            return false;
        std::printf("screen '%s' of the panel '%s' renamed '%s'\n", a.words[2].c_str(), a.words[1].c_str(),
                    a.words[3].c_str());
        return true;
    });
}

int RemoveScreen(const SArguments& a)
{
    if (a.words.size() != 3)
        return Usage("screen", "remove needs a project, a panel and a screen name");
    return OnProject("screen", a.words[0], [&](CProjectOperations& operations, CHostProject&, CString& error) {
        if (!operations.RemoveScreen(a.words[1].c_str(), a.words[2].c_str(), error))
            return false;
        std::printf("screen '%s' removed from the panel '%s'\n", a.words[2].c_str(), a.words[1].c_str());
        return true;
    });
}

// ---- dispatch --------------------------------------------------------------------------

struct SAction {
    const char* name;
    int (*run)(const SArguments&);
    std::initializer_list<const char*> options;
};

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
        const SArguments split = Split(args, action.options);
        if (!split.problem.empty())
            return Usage(command, split.problem);
        return action.run(split);
    }
    return Usage(command, "unknown action '" + args[0] + "'");
}

int RunPanel(const std::vector<std::string>& args)
{
    return Dispatch("panel", kPanelUsage,
                    {{"add", AddPanel, {"--type", "--revision"}},
                     {"list", ListPanels, {}},
                     {"remove", RemovePanel, {}},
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
    static const std::string usage = std::string(kScreenUsage) + "\n  " + kScreenPrintUsage;
    return usage;
}

int RunScreen(const std::vector<std::string>& args)
{
    if (!args.empty() && args[0] == "print" && !WantsHelp(args))
        return RunScreenPrint(std::vector<std::string>(args.begin() + 1, args.end()));
    return Dispatch("screen", ScreenUsage().c_str(),
                    {{"add", AddScreen, {"--number"}}, {"rename", RenameScreen, {}}, {"remove", RemoveScreen, {}}},
                    args);
}

}  // namespace

KS_HOST_COMMAND("panel", kPanelUsage, RunPanel);
KS_HOST_COMMAND("device", kDeviceUsage, RunDevice);
KS_HOST_COMMAND("screen", ScreenUsage(), RunScreen);

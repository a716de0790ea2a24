// vantrel: the host program. Without a command it opens its main window (with the
// project named, if one is); with one it is the command-line face.
#include "GuiHost.h"
#include "HostCommand.h"

#include <cstdio>
#include <filesystem>
#include <string>

std::vector<HostCommand>& CommandTable()
{
    static std::vector<HostCommand> table;
    return table;
}

bool RegisterHostCommand(HostCommand command)
{
    CommandTable().push_back(std::move(command));
    return true;
}

const std::vector<HostCommand>& HostCommands() { return CommandTable(); }

namespace {
void PrintHelp()
{
    std::printf("Usage: vantrel [<project>]\n       vantrel <command> [arguments]\n\n");
    std::printf("  [<project>]\n      opens the main window, with the project database <project> open\n"
                "      (a project named like a command is opened as ./<name>)\n\nCommands:\n");
    std::printf("  --version\n      print the program's version\n");
    std::printf("  --help\n      print this help\n");
    for (const auto& c : HostCommands())
        std::printf("  %s\n", c.usage.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    std::string first = argc > 1 ? argv[1] : "";
    if (argc <= 1)
        return RunHostWindow("");
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp();
        return 0;
    }
    if (first == "--version") {
        std::printf("vantrel %s\n", KS_VERSION);
        return 0;
    }
    for (const auto& c : HostCommands()) {
        if (c.name == first)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (argc == 2 && !first.empty() && first[0] != '-') {
        std::error_code error;
        if (std::filesystem::is_regular_file(first, error))
            return RunHostWindow(first);
        std::fprintf(stderr, "vantrel: '%s' is neither a command nor a project (see vantrel --help)\n", first.c_str());
        return 2;
    }
    std::fprintf(stderr, "vantrel: unknown command '%s' (see vantrel --help)\n", first.c_str());
    return 2;
}

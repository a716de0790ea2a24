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
const std::string kDescription(6, ' ');

// Prints a command's usage with one indentation for all, however each command's own
// text happens to be indented: its command lines behind `lead` (two spaces in the
// program's help, "usage: vantrel " in a command's), their continuation lines two
// further in, the lines that describe them at six spaces.
void PrintUsage(const HostCommand& command, const std::string& lead)
{
    const std::string continuation(lead.size() + 2, ' ');
    std::size_t start = 0;
    bool first = true;
    while (start <= command.usage.size()) {
        std::size_t end = command.usage.find('\n', start);
        if (end == std::string::npos)
            end = command.usage.size();
        const std::string line = command.usage.substr(start, end - start);
        const std::size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos) {
            const std::string trimmed = line.substr(text);
            const bool commandLine = first || trimmed == command.name || trimmed.rfind(command.name + " ", 0) == 0;
            const std::string& indent = commandLine ? lead : trimmed[0] == '[' ? continuation : kDescription;
            std::printf("%s%s\n", indent.c_str(), trimmed.c_str());
        }
        first = false;
        start = end + 1;
    }
}

void PrintHelp()
{
    std::printf("Usage: vantrel [<project>]\n       vantrel <command> [arguments]\n\n");
    std::printf("  [<project>]\n      opens the main window, with the project database <project> open\n"
                "      (a project named like a command is opened as ./<name>)\n\nCommands:\n");
    std::printf("  --version\n      print the program's version\n");
    std::printf("  --help\n      print this help; vantrel <command> --help prints one command's\n");
    for (const auto& c : HostCommands())
        PrintUsage(c, "  ");
}

bool AsksForHelp(const std::vector<std::string>& args)
{
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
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
        if (c.name != first)
            continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        // Every command answers --help alike, whatever its own parser makes of it.
        if (AsksForHelp(args)) {
            PrintUsage(c, "usage: vantrel ");
            return 0;
        }
        return c.run(args);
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

// vantrel: the host program's command-line face.
#include "HostCommand.h"

#include <cstdio>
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
    std::printf("Usage: vantrel <command> [arguments]\n\nCommands:\n");
    std::printf("  --version\n      print the program's version\n");
    std::printf("  --help\n      print this help\n");
    for (const auto& c : HostCommands())
        std::printf("  %s\n", c.usage.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    std::string first = argc > 1 ? argv[1] : "";
    if (first.empty() || first == "--help" || first == "-h" || first == "help") {
        PrintHelp();
        return first.empty() ? 1 : 0;
    }
    if (first == "--version") {
        std::printf("vantrel %s\n", KS_VERSION);
        return 0;
    }
    for (const auto& c : HostCommands()) {
        if (c.name == first)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "vantrel: unknown command '%s' (see vantrel --help)\n", first.c_str());
    return 2;
}

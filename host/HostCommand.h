// The command-line face of vantrel: each module adds its commands in its own file
// under host/commands/ with KS_HOST_COMMAND, so modules never edit one shared table.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct HostCommand {
    std::string name;     // first word after "vantrel", e.g. "db"
    std::string usage;    // one or more lines for --help
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name; exit code
};

// Adds a command when the program starts; names are unique.
bool RegisterHostCommand(HostCommand command);
const std::vector<HostCommand>& HostCommands();

#define KS_HOST_COMMAND_CAT2(a, b) a##b
#define KS_HOST_COMMAND_CAT(a, b) KS_HOST_COMMAND_CAT2(a, b)
#define KS_HOST_COMMAND(...) \
    static const bool KS_HOST_COMMAND_CAT(ksHostCommand_, __LINE__) = RegisterHostCommand(HostCommand{__VA_ARGS__})

// vantrel screen print, which the screen command hands its "print" to.
#pragma once

#include <string>
#include <vector>

extern const char kScreenPrintUsage[];
// The arguments after "print"; the exit code.
int RunScreenPrint(const std::vector<std::string>& args);

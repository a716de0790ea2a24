// ProcessWindowMessages: lets the user interface run while a caller waits. The GUI
// programs install their pump; without one (tests, command line) it does nothing.
#pragma once

#include <functional>

// Runs the installed pump once: pending window messages are dispatched, then it returns.
void ProcessWindowMessages();

// Installs the pump (an empty function removes it) and gives back the previous one.
std::function<void()> SetProcessWindowMessagesHook(std::function<void()> pump);

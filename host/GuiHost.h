// vantrel's windows and drawings as its command line reaches them. They run in the
// GUI module (GuiModule.h), loaded the first time one is asked for; every other
// command never loads Qt and runs without a display.
#pragma once

#include "GuiModule.h"

#include "afx/afx.h"
#include "toolmere/StringResources.h"

#include <memory>
#include <string>
#include <vector>

// A stored text (Windows-1252) as the terminal shows it (UTF-8).
inline std::string TextForTerminal(const CString& text) { return GetAsTerminalText(text.GetString()); }
// A command's argument as typed on the terminal (UTF-8) in the project's code page,
// so that a name typed on the command line is the name the window keeps; false with
// one line in `error` for what the code page cannot hold.
inline bool TextFromTerminal(const std::string& argument, CString& text, CString& error)
{
    std::string problem;
    if (GetFromTerminalText(argument.c_str(), text, problem))
        return true;
    error = CString("an argument is refused: ") + problem.c_str();
    return false;
}
// The names among a command's arguments (panels, screens, points, devices; never
// the paths of files, which are the file system's) converted in place; false with
// one line in `problem`.
inline bool NamesFromTerminal(std::initializer_list<std::string*> names, std::string& problem)
{
    for (std::string* name : names) {
        CString text, error;
        if (!TextFromTerminal(*name, text, error)) {
            problem = error.GetString();
            return false;
        }
        *name = text.GetString();
    }
    return true;
}

// The GUI module's entries, or null with the reason on standard error after `who`
// ("vantrel browse") when it is missing or not this program's.
const SVantrelGui* LoadGuiModule(const char* who);

// A command of the module: `entry` names it in the module's table; the exit code.
int RunGuiCommand(const char* name, GuiCommandFn SVantrelGui::*entry, const std::vector<std::string>& args);

// vantrel driver sheet: the driver's device property sheet, then the model chosen.
int RunDriverSheet(CProtocolInfo& driver);

// vantrel without a command: the main window, with `project` open when one is named.
// The exit code.
int RunHostWindow(const std::string& project);

// vantrel screen print: the arguments after "print"; the exit code.
int RunScreenPrint(const std::vector<std::string>& args);

// A command that runs in the GUI module, registered with its usage in the program so
// that --help and `vantrel <command> --help` never load the module. `name` is both the
// command's word and its entry in the module's table.
#define KS_GUI_COMMAND(name, usage)                                                                           \
    KS_HOST_COMMAND(#name, usage, [](const std::vector<std::string>& args) {                                   \
        return RunGuiCommand(#name, &SVantrelGui::name, args);                                                 \
    })

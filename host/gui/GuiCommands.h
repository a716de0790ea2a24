// What vantrel's GUI module runs, one function per entry of its table (GuiModule.h).
#pragma once

#include "GuiModule.h"

#include <string>
#include <vector>

int ShowHostWindow(const std::string& project);
int ShowDriverSheet(CProtocolInfo& driver);
CPointsPrinter* MakeGridPointsPrinter();

int RunBrowse(const std::vector<std::string>& args);
int RunWizard(const std::vector<std::string>& args);
int RunScreenPrintPage(const std::vector<std::string>& args);
int RunLcd(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunImage(const std::vector<std::string>& args);

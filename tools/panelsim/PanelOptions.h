// The command line of panelsim: who the panel is, where its files are, the line it
// sits on and the faults it injects.
#pragma once

#include "NetFace.h"
#include "SerialFace.h"
#include "SerialPanel.h"

#include <string>
#include <vector>

namespace panelsim {

struct PanelOptions {
    PanelIdentity identity;
    FaultPlan faults;
    LineOptions line;
    NetOptions net;
    std::string folder = "panel";
    // "COMn" under which the line is entered in the registry's port map; empty: none.
    std::string registerAs;
    // Index files go up named "DBnnnn.idx", in lower case.
    bool lowerCaseIndex = false;
    bool help = false;
};

// False with the reason in `error`.
bool ParseOptions(const std::vector<std::string>& args, PanelOptions& options, std::string& error);
const char* UsageText();

}  // namespace panelsim

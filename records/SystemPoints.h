// The system points of a panel: the values its firmware keeps at the head of its
// point file (clock seconds, minutes, hours, then numbered system values), as many
// as its panel model says.
#pragma once

#include "records/KSPointRec.h"

#include <memory>
#include <vector>

// The panel's system points on the device "__System__", in the order the panel
// keeps them. A project holds all of them, so that the numbers the panel gives the
// engineer's points are the numbers the project gives them, and an upload, which
// leaves the model's count of system points out, takes none of the engineer's.
std::vector<std::unique_ptr<CKSPointRec>> KSMakeSystemPoints(const char* panel, EScreenType type);

// The drive driver's texts.
#include "HarnlowStrings.h"

#include "drivers/common/TableDriverInfo.h"

#include <string>

namespace {

// Unlike the other drivers' text, this one reads "determine".
const char kHarnlowTooShortText[] =
    "The external address is too short, at least %d characters are needed to determine the table type";

// Entry i describes menu i + 1, so the order has to match kMenus. Menus 18 and 19 have the same
// text but need an entry each, or menu 20 would move out of place.
const char* const kDescriptions[] = {
    "Speed References",
    "Ramps",
    "Frequency slaving, Speed Loop, Encoder Input",
    "Current Control",
    "Machine Control",
    "Drive sequencer/emulator and timers",
    "Analogue I/O",
    "Digital I/O",
    "Programmable logic and motorised pot",
    "Drive Status",
    "Miscellaneous",
    "Programmable Thresholds",
    "Position control and Frequency input",
    "PID loop",
    "Input bridge (regen) setup",
    "Small Option Module setup",
    "Large Option Module setup",
    "Application Menu",
    "Application Menu",
    "UD70 Application Menu",
};

}  // namespace

HINSTANCE HarnlowStrings()
{
    // The table is filled on the first call and kept, so later calls return the same handle. Being
    // local to the function, it is ready even when another file asks for it while globals are
    // still being initialised, as kForm does.
    static const CModuleStrings strings = [] {
        CModuleStrings texts("Harnlow", {
                                            {IDS_HARNLOW_TABLE_NOT_VALID, kDriverTableNotValidText},
                                            {IDS_HARNLOW_TOO_SHORT, kHarnlowTooShortText},
                                            {IDS_HARNLOW_MODEL_FIRST, "Open Loop"},
                                            {IDS_HARNLOW_MODEL_FIRST + 1, "Closed Loop"},
                                        });
        // The count is written out and must not exceed the entries of kDescriptions. At i = 9 the
        // loop adds 209 "Menu 10" and 309 "Drive Status".
        for (UINT i = 0; i < 20; ++i) {
            texts.Add(IDS_HARNLOW_MENU_FIRST + i, ("Menu " + std::to_string(i + 1)).c_str());
            texts.Add(IDS_HARNLOW_DESC_FIRST + i, kDescriptions[i]);
        }
        return texts;
    }();
    return strings.Handle();
}

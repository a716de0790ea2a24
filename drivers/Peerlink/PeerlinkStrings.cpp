// The panel-to-panel master driver's texts.
#include "PeerlinkStrings.h"

#include "drivers/common/TableDriverInfo.h"

// The form in PeerlinkInfo.cpp calls this while globals are still being initialised. A
// function-local static is built on the first call, so the table is ready then, whatever order the
// source files are initialised in.
HINSTANCE PeerlinkStrings()
{
    // Being static, the table is built once and stays alive after the return, which the returned
    // handle relies on. Each identifier used by the driver's tables and messages needs a row here.
    static const CModuleStrings strings("Peerlink", {
                                                        {IDS_PEERLINK_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                        {IDS_PEERLINK_TOO_SHORT, kDriverTooShortText},
                                                        {IDS_PEERLINK_COILS, "Coils"},
                                                        {IDS_PEERLINK_INPUTS, "Inputs"},
                                                        {IDS_PEERLINK_HOLDING, "Holding registers"},
                                                        {IDS_PEERLINK_INPUT_REGISTERS, "Input registers"},
                                                        {IDS_PEERLINK_COILS_DESC, "Internal digital data"},
                                                        {IDS_PEERLINK_INPUTS_DESC, "Digital inputs"},
                                                        {IDS_PEERLINK_HOLDING_DESC, "Internal analog data"},
                                                        {IDS_PEERLINK_INPUT_REGISTERS_DESC, "Analog inputs"},
                                                    });
    return strings.Handle();
}

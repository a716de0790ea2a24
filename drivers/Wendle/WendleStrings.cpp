// The I/O module driver's texts.
#include "WendleStrings.h"

#include "drivers/common/TableDriverInfo.h"

HINSTANCE WendleStrings()
{
    static const CModuleStrings strings("Wendle", {
                                                      {IDS_WENDLE_TABLE_NOT_VALID, kDriverTableNotValidText},
                                                      {IDS_WENDLE_TOO_SHORT, kDriverTooShortText},
                                                      {IDS_WENDLE_MODEL_FIRST + 0, "1050 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 1, "1052 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 2, "1053 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 3, "1041 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 4, "1042 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 5, "1043 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 6, "1044 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 7, "1060 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 8, "1067 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 9, "1080 Digital"},
                                                      {IDS_WENDLE_MODEL_FIRST + 10, "1011 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 11, "1012 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 12, "1013 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 13, "1014 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 14, "1017 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 15, "1018 Analog"},
                                                      {IDS_WENDLE_MODEL_FIRST + 16, "1021 Analog"},
                                                      {IDS_WENDLE_DIGITAL_TABLE, "Digital Data"},
                                                      {IDS_WENDLE_ANALOG_TABLE, "Analog Data"},
                                                      {IDS_WENDLE_FLOATING_TABLE, "Floating Analog Data"},
                                                      {IDS_WENDLE_DIGITAL_DESC, "Digital inputs and outputs"},
                                                      {IDS_WENDLE_ANALOG_DESC, "Analog inputs and outputs"},
                                                      {IDS_WENDLE_FLOATING_DESC, "Floating analog inputs and outputs"},
                                                  });
    return strings.Handle();
}

// The texts of the screen objects and screen records in the database library's
// string table: the captions they hand to the pack callback and the messages of
// the packing exceptions.
#pragma once

#include "afx/afx.h"

enum : UINT {
    IDS_CHILD_SCREEN = 10007,
    IDS_GOTO_SCREEN_KEY = 10010,
    IDS_DRIVEOUT_KEY = 10011,
    IDS_TAG_VALUE_ITEM = 10020,
    IDS_TAG_MESSAGE_ITEM = 10021,
    IDS_TAG_NAME_ITEM = 10022,
    IDS_IMAGE_ITEM = 10023,
    IDS_DRIVEOUT_RANGE_OUTSIDE_TYPE = 61277,
    IDS_DRIVEOUT_LOW_ABOVE_HIGH = 61278,
    IDS_DRIVEOUT_STRING_LIMITS = 61279,
    IDS_RUN_SCRIPT_KEY = 61299,
    IDS_RUN_SCRIPT_KEY_PARAMETERS = 61300,
    IDS_RECIPE_KEY = 61314,
    IDS_BARGRAPH = 61320,
    IDS_RUN_SCRIPT_EVENT = 61321,
    IDS_RUN_SCRIPT_EVENT_PARAMETERS = 61322,
};

// A text of the table (empty when missing), to be used as a format.
CString ScreenObjectText(UINT id);

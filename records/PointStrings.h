// The texts of the point, event, port, device, block and panel records in the
// database library's string table: the captions they hand to the pack callback and
// the messages of their packing exceptions.
#pragma once

#include "afx/afx.h"

enum : UINT {
    IDS_ACTION_DRIVEOUT = 10003,
    IDS_ACTION_SCREEN = 10005,
    IDS_ACTION_SCREEN_PRINT = 10006,
    IDS_DEVICE_PACK_FAILED = 61269,
    IDS_POINT_PACK_FAILED = 61270,
    IDS_INTERNAL_COUNT_FAILED = 61271,
    IDS_ACTION_DRIVEOUT_STATUS = 61274,
    IDS_ACTION_RUN_SCRIPT = 61275,
    IDS_ACTION_SCRIPT_PARAMETERS = 61298,
    IDS_ACTION_COPY_VALUE = 61306,
    IDS_STARTING_SCREEN = 61311,
};

// A text of the table (empty when missing), to be used as a format.
CString PointText(UINT id);

// Adds one formatted line to a record's description.
template <class... Args>
void AddLine(CStringArray& lines, const char* format, Args... args)
{
    CString line;
    line.Format(format, args...);
    lines.Add(line);
}

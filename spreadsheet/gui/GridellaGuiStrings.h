// The texts of the point sheet's editors, property pages and validation window, in
// the spreadsheet's string table (GridellaString reads them).
#pragma once

#include "GridellaStrings.h"

constexpr UINT IDS_INTERNAL_EDIT_LIMIT = 16071;
constexpr UINT IDS_PROPERTIES_SUFFIX = 57607;
constexpr UINT IDS_NO_DEVICE_FOR_ADDRESS = 59450;
constexpr UINT IDS_VALIDATION_STARTED = 59436, IDS_VALIDATION_FINISHED = 59437;
constexpr UINT IDS_PRECISION_RANGE = 16052, IDS_TEXT_LENGTH_RANGE = 16053, IDS_BIT_OFFSET_RANGE = 16054,
               IDS_SCALING_RANGE = 16055, IDS_ACTIVATION_REQUIRED = 16056, IDS_NO_DRIVE_POINT = 16057,
               IDS_NO_DRIVE_VALUE = 16058, IDS_NO_SCREEN = 16059, IDS_DRIVE_VALUE_RANGE = 16061;
constexpr UINT IDS_ACTION_NONE = 16033, IDS_ACTION_DRIVE_OUT = 16034, IDS_ACTION_SCREEN = 16035,
               IDS_LABEL_POINT_TAG = 16037, IDS_LABEL_SCREEN = 16038;
constexpr UINT IDS_BROWSE_SCREENS = 59432, IDS_BROWSE_POINTS = 59444;

// Adds the texts above to the spreadsheet's table (once; later calls do nothing).
void AddGridellaGuiStrings();

// The caller's context that every property object of the editors carries: the
// project database, the panel, its devices and the way to reach a device's driver
// (SCEPointData), and its text-screen form with the items being edited (SAttribData).
#pragma once

#include "afx/afx.h"
#include "include/PanelInfo.h"

class CDaoDatabase;
class CProtocolInfo;
class CTagObjData;
class CStaticBitmapObjData;
class CDynamicBitmapObjData;
struct SProtocolInfo;

// Gives the driver object of one device of a panel, or null. The object stays the
// caller's: the editors never delete it. `info` (protocol name and number) and
// `model` (the device's model index) are filled when they are not null.
extern "C" {
typedef CProtocolInfo* (*ProtocolInfoCreator)(const char* panel, const char* device, void* context, SProtocolInfo* info,
                                              int* model);
}

// Owned by the caller; the database, the device list and the context must outlive
// every property object and page built from it. Property objects copy it by value.
struct SCEPointData {
    CDaoDatabase* database = nullptr;
    CString panelName;
    // The panel's device names; the point wizard puts "Internal" at its head.
    CStringList* devices = nullptr;
    ProtocolInfoCreator protocolCreator = nullptr;
    // The caller's own value, only handed back to protocolCreator.
    void* context = nullptr;
    EScreenType screenType = EScreenType::eNone;
};

// The same context for the text-screen property objects, with the items whose
// pages they pre-fill. The three items are borrowed and may be null.
struct SAttribData : SCEPointData {
    CTagObjData* tagItem = nullptr;
    CStaticBitmapObjData* staticBitmapItem = nullptr;
    CDynamicBitmapObjData* dynamicBitmapItem = nullptr;
};

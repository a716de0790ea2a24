// The property objects of graphic screen objects, one per property kind, and the
// pen of text-panel screens. Each holds its Storvik value in m_Value; the
// constructors set the defaults a new object starts with. Their pages, dialog ids,
// titles and help contexts are listed in PropertyPageTable.cpp.
#pragma once

#include "AttrimonProperties.h"
#include "screenobjects/CommonProperties.h"
#include "screenobjects/ContentProperties.h"
#include "screenobjects/DisplayProperties.h"
#include "screenobjects/TouchProperty.h"

#define ATTRIMON_WIN_PROPERTIES(Name, Value)                           \
    class Name : public CWinValueProperties<Value> {                  \
        DECLARE_DYNAMIC(Name)                                         \
    public:                                                           \
        Name(const SPanelInfo* panelInfo, SCEPointData* pointData);   \
    };

ATTRIMON_WIN_PROPERTIES(CPropStaticText, CWinPropStaticText)
ATTRIMON_WIN_PROPERTIES(CPropBitmap, CWinPropBitmap)
ATTRIMON_WIN_PROPERTIES(CPropDyn2Bitmap, CWinPropDyn2Bitmap)
ATTRIMON_WIN_PROPERTIES(CPropDyn16Bitmap, CWinPropDyn16Bitmap)
ATTRIMON_WIN_PROPERTIES(CPropThumbnail, CWinPropThumbnail)
ATTRIMON_WIN_PROPERTIES(CPropWebBrowser, CWinPropWebBrowser)
ATTRIMON_WIN_PROPERTIES(CPropTrend, CWinPropTrend)
ATTRIMON_WIN_PROPERTIES(CPropMeter, CWinPropMeter)
ATTRIMON_WIN_PROPERTIES(CPropMoveX, CWinPropMove_X)
ATTRIMON_WIN_PROPERTIES(CPropMoveY, CWinPropMove_Y)
ATTRIMON_WIN_PROPERTIES(CPropRotate, CWinPropRotate)
ATTRIMON_WIN_PROPERTIES(CPropButton, CWinPropButton)
ATTRIMON_WIN_PROPERTIES(CPropAlarm, CWinPropAlarm)
ATTRIMON_WIN_PROPERTIES(CPropBarGraph, CWinPropBarGraph)
ATTRIMON_WIN_PROPERTIES(CPropFill, CWinPropFill)
ATTRIMON_WIN_PROPERTIES(CPropRect, CWinPropRect)
ATTRIMON_WIN_PROPERTIES(CPropArc, CWinPropArc)
ATTRIMON_WIN_PROPERTIES(CPropEllipse, CWinPropEllipse)
ATTRIMON_WIN_PROPERTIES(CPropShape, CWinPropShape)
ATTRIMON_WIN_PROPERTIES(CPropLine, CWinPropLine)
ATTRIMON_WIN_PROPERTIES(CPropVisible, CWinPropVisible)
ATTRIMON_WIN_PROPERTIES(CPropBlink, CWinPropBlink)

#undef ATTRIMON_WIN_PROPERTIES

// A point value; Construct re-copies the context after construction.
class CPropPointInfo : public CWinValueProperties<CWinPropPointInfo> {
    DECLARE_DYNAMIC(CPropPointInfo)
public:
    CPropPointInfo(const SPanelInfo* panelInfo, SCEPointData* pointData);
};

class CPropFont : public CWinValueProperties<CWinPropFont> {
    DECLARE_DYNAMIC(CPropFont)
public:
    CPropFont(const SPanelInfo* panelInfo, SCEPointData* pointData);

    // Every field of `font`, its flags included; the name is not used.
    void SetFontInfo(CWinPropFont* font, CString name);
};

// The line of an object. `offerNoLine` lets the page offer "No Line" (a new
// object that may go without a line); `allow3D` offers the 3D style.
class CPropPen : public CWinValueProperties<CWinPropPen> {
    DECLARE_DYNAMIC(CPropPen)
public:
    CPropPen(const SPanelInfo* panelInfo, SCEPointData* pointData, bool offerNoLine, bool allow3D);

    bool m_bAllow3D;
    bool m_bOfferNoLine;
    // Set by the page when "No Line" is ticked; not part of the pen value, so the
    // caller reads it after the sheet was accepted.
    bool m_bNoLine = false;
};

// The touch page builds key operations and starts the point wizard, so it gets
// the context in this form, with the key number its operations carry.
struct STouchContext {
    CDaoDatabase* database = nullptr;
    DWORD keyNumber = static_cast<DWORD>(kTouchKey);
    CString panelName;
    EScreenType screenType = EScreenType::eNone;
    CStringList* devices = nullptr;
    ProtocolInfoCreator protocolCreator = nullptr;
    void* context = nullptr;
};

class CPropTouch : public CWinValueProperties<CWinPropTouch> {
    DECLARE_DYNAMIC(CPropTouch)
public:
    CPropTouch(const SPanelInfo* panelInfo, SCEPointData* pointData);

    STouchContext m_TouchContext;
};

// The pen of a text-panel screen: no context, no panel description.
class CPropBasicPen : public CWinValueProperties<CWinPropPen> {
    DECLARE_DYNAMIC(CPropBasicPen)
public:
    CPropBasicPen();
};

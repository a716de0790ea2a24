// The graphic screen objects: the base CWinObjData with its nine common
// properties, and one class per kind of object (texts, point displays, images,
// trends, meters, buttons, alarm lists, bar graphs and shapes), each with the
// property of its kind.
#pragma once

#include "CommonProperties.h"
#include "ContentProperties.h"
#include "DisplayProperties.h"
#include "TextItems.h"
#include "TouchProperty.h"

#include <array>
#include <vector>

// One accessor triple per common property: the property when the object offers
// it (else null), whether it is offered and switched on, whether it is offered.
#define WINOBJ_COMMON_PROP(Name)                                                           \
    CWinProp##Name* GetProp##Name() { return m_Prop##Name.m_bEnabled ? &m_Prop##Name : nullptr; } \
    bool IsUsed##Name() const { return m_Prop##Name.m_bEnabled && m_Prop##Name.m_bUsed; }       \
    bool IsEnabled##Name() const { return m_Prop##Name.m_bEnabled; }

class CWinObjData : public CGDIObjData {
    DECLARE_SERIAL(CWinObjData)
public:
    // Bits of SetDynamicAbility.
    enum : long { eCanMove = 1, eCanRotate = 2 };

    explicit CWinObjData(EOpCode code = eWinStaticText, WORD x = 0, WORD y = 0);
    CWinObjData(const CWinObjData&) = delete;
    CWinObjData& operator=(const CWinObjData&) = delete;

    // The item part, then the kind's property and the nine common ones; a class
    // without a property of its own archives the item part only.
    void Serialize(CArchive& ar) override;
    // Header (length left 0), X, Y, the kind's property, the nine common ones.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // True only when every property read; the properties are read to the end
    // either way, so the objects behind this one still read.
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // The item lines, then the lines of the kind's chosen properties.
    void DumpData(CStringArray& lines) override;

    WINOBJ_COMMON_PROP(Font)
    WINOBJ_COMMON_PROP(Fill)
    WINOBJ_COMMON_PROP(Touch)
    WINOBJ_COMMON_PROP(Pen)
    WINOBJ_COMMON_PROP(Visible)
    WINOBJ_COMMON_PROP(Blink)
    WINOBJ_COMMON_PROP(Move_X)
    WINOBJ_COMMON_PROP(Move_Y)
    WINOBJ_COMMON_PROP(Rotate)

    // Any property of the object, its own one included.
    CWinElementProperty* GetWinProp(CWinElementProperty* prop);
    bool IsUsedProp(CWinElementProperty* prop);
    bool IsEnabledProp(CWinElementProperty* prop);

    // Switches every common property off; what the object offers stays.
    void RemoveAllProps();
    // The nine common properties of `other`, flags included.
    void CopyAllProps(CWinObjData* other);
    // eCanMove offers Move_X and Move_Y, eCanRotate offers Rotate; what was
    // offered before stays offered.
    void SetDynamicAbility(long flags);
    bool CanBeMoved() const { return m_bCanMove != 0; }
    bool CanBeRotated() const { return m_bCanRotate != 0; }

    bool NeedsRedraw() const { return m_RedrawFlags[0] || m_RedrawFlags[1]; }
    void DrawDone() { m_RedrawFlags = {false, false}; }
    // Objects in the database are always good; the renderer's points supply
    // real qualities.
    RuntimeQuality GetQuality() const { return RuntimeQuality::Good; }

    virtual bool StretchInEditor() { return false; }
    virtual bool DragInEditor() { return true; }
    virtual void SerializeProps(CArchive& ar);
    virtual void PackProps(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    virtual bool UnPackProps(CKSRecord* owner, CFile& file, PackCallback callback, void* context);

    // Bounding rectangle in screen pixels, kept by the editor and the renderer.
    CRect m_Rect;
    // Scratch of the editor and the renderer.
    CRect m_WorkRect;
    std::array<BYTE, 2> m_WorkBytes;

    CWinPropFont m_PropFont;
    CWinPropFill m_PropFill;
    CWinPropTouch m_PropTouch;
    CWinPropPen m_PropPen;
    CWinPropVisible m_PropVisible;
    CWinPropBlink m_PropBlink;
    CWinPropMove_X m_PropMove_X;
    CWinPropMove_Y m_PropMove_Y;
    CWinPropRotate m_PropRotate;

    BYTE m_bCanMove;
    BYTE m_bCanRotate;
    // Set by the renderer when the object must be drawn again.
    std::array<bool, 2> m_RedrawFlags;

protected:
    // The kind's own property; null for the classes without one.
    virtual CWinElementProperty* SpecificProp() { return nullptr; }
    // The properties whose lines follow the item's in the dump, in order.
    virtual std::vector<CWinElementProperty*> DumpedProps() { return {}; }
    // The nine common properties in their fixed order.
    std::array<CWinElementProperty*, 9> CommonProps();
};

#undef WINOBJ_COMMON_PROP

class CWinObjStaticText : public CWinObjData {
    DECLARE_SERIAL(CWinObjStaticText)
public:
    explicit CWinObjStaticText(WORD x = 0, WORD y = 0, EOpCode code = eWinStaticText);

    using CGDIObjData::GetDisplayText;
    // The static text; always false.
    virtual bool GetDisplayText(CString& text);

    CWinPropStaticText m_PropStaticText;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropStaticText; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjPointInfo : public CWinObjData {
    DECLARE_SERIAL(CWinObjPointInfo)
public:
    explicit CWinObjPointInfo(WORD x = 0, WORD y = 0, EOpCode code = eWinPointInfo);

    CWinPropPointInfo m_PropPointInfo;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropPointInfo; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// An image; its Fill is never offered, whatever an archive says.
class CWinObjBitmap : public CWinObjData {
    DECLARE_SERIAL(CWinObjBitmap)
public:
    explicit CWinObjBitmap(WORD x = 0, WORD y = 0, EOpCode code = eWinBitmap);

    void Serialize(CArchive& ar) override;
    bool StretchInEditor() override { return true; }
    // Not while the image is fixed to the background.
    bool DragInEditor() override { return !m_PropBitmap.m_bFixToBackground; }

    CWinPropBitmap m_PropBitmap;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropBitmap; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjTrend : public CWinObjData {
    DECLARE_SERIAL(CWinObjTrend)
public:
    explicit CWinObjTrend(WORD x = 0, WORD y = 0, EOpCode code = eWinTrend);

    bool StretchInEditor() override { return true; }

    CWinPropTrend m_PropTrend;
    // Taken from a count of every trend made in the program, in order; neither
    // archived nor packed. The design surface places each trend's placeholder
    // by it.
    LONG m_nInstance;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropTrend; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjMeter : public CWinObjData {
    DECLARE_SERIAL(CWinObjMeter)
public:
    explicit CWinObjMeter(WORD x = 0, WORD y = 0, EOpCode code = eWinMeter);

    bool StretchInEditor() override { return true; }

    CWinPropMeter m_PropMeter;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropMeter; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// A button; its Pen is never offered, whatever an archive says.
class CWinObjButton : public CWinObjData {
    DECLARE_SERIAL(CWinObjButton)
public:
    explicit CWinObjButton(WORD x = 0, WORD y = 0, EOpCode code = eWinButton);

    void Serialize(CArchive& ar) override;
    bool StretchInEditor() override { return true; }

    CWinPropButton m_PropButton;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropButton; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// The entries of one page of the log display, filled and paged by the renderer;
// neither archived nor packed.
class CLogEntryList : public CKSObject {
public:
    CLogEntryList(int identifier, int indexes);

    int GetKSIdentifier() const override { return m_Identifier; }

    CAuTypedPtrList<CObList, CObject*> m_Entries;
    std::vector<LONG> m_Indexes;
    LONG m_nCount;
    // Milliseconds since the system started, when the list was made.
    DWORD m_dwCreated;

private:
    int m_Identifier;
};

// A log display: two page buttons and the renderer's counters, none of them
// archived or packed.
class CWinObjLogCtrl : public CWinObjData {
    DECLARE_SERIAL(CWinObjLogCtrl)
public:
    // The places in m_Counters.
    enum : int { eCurrentPage = 0, ePageCount = 1, eRowsOnPage = 2 };

    explicit CWinObjLogCtrl(WORD x = 0, WORD y = 0, EOpCode code = eWinAlarm);

    std::array<LONG, 3> m_Counters;
    std::array<CWinObjButton, 2> m_PageButtons;
    // Where the renderer drew the list of entries.
    CRect m_ListRect;
};

class CWinObjAlarm : public CWinObjLogCtrl {
    DECLARE_SERIAL(CWinObjAlarm)
public:
    explicit CWinObjAlarm(WORD x = 0, WORD y = 0, EOpCode code = eWinAlarm);

    CWinPropAlarm m_PropAlarm;
    // The alarms (first) and the events (second, shown while the property's
    // m_bShowEvents is set).
    std::array<CLogEntryList, 2> m_LogLists;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropAlarm; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjBarGraph : public CWinObjData {
    DECLARE_SERIAL(CWinObjBarGraph)
public:
    explicit CWinObjBarGraph(WORD x = 0, WORD y = 0, EOpCode code = eWinBarGraph);

    bool StretchInEditor() override { return true; }

    CWinPropBarGraph m_PropBarGraph;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropBarGraph; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// A polygon.
class CWinObjShape : public CWinObjData {
    DECLARE_SERIAL(CWinObjShape)
public:
    explicit CWinObjShape(WORD x = 0, WORD y = 0, EOpCode code = eWinShape);

    bool StretchInEditor() override { return true; }
    // Moves the origin to the top-left corner of the nodes' bounding box.
    void AdjustLocation();

    CWinPropShape m_PropShape;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropShape; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// A polyline.
class CWinObjLine : public CWinObjData {
    DECLARE_SERIAL(CWinObjLine)
public:
    explicit CWinObjLine(WORD x = 0, WORD y = 0, EOpCode code = eWinLine);

    bool StretchInEditor() override { return true; }
    // Moves the origin to the top-left corner of the nodes' bounding box.
    void AdjustLocation();

    CWinPropLine m_PropLine;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropLine; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjRect : public CWinObjData {
    DECLARE_SERIAL(CWinObjRect)
public:
    explicit CWinObjRect(WORD x = 0, WORD y = 0, EOpCode code = eWinRect);

    bool StretchInEditor() override { return true; }

    CWinPropRect m_PropRect;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropRect; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjEllipse : public CWinObjData {
    DECLARE_SERIAL(CWinObjEllipse)
public:
    explicit CWinObjEllipse(WORD x = 0, WORD y = 0, EOpCode code = eWinEllipse);

    bool StretchInEditor() override { return true; }

    CWinPropEllipse m_PropEllipse;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropEllipse; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjDyn2Bitmap : public CWinObjData {
    DECLARE_SERIAL(CWinObjDyn2Bitmap)
public:
    explicit CWinObjDyn2Bitmap(WORD x = 0, WORD y = 0, EOpCode code = eWinDyn2Bitmap);

    bool StretchInEditor() override { return true; }

    CWinPropDyn2Bitmap m_PropDyn2Bitmap;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropDyn2Bitmap; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjDyn16Bitmap : public CWinObjData {
    DECLARE_SERIAL(CWinObjDyn16Bitmap)
public:
    explicit CWinObjDyn16Bitmap(WORD x = 0, WORD y = 0, EOpCode code = eWinDyn16Bitmap);

    bool StretchInEditor() override { return true; }

    CWinPropDyn16Bitmap m_PropDyn16Bitmap;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropDyn16Bitmap; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjThumbnail : public CWinObjData {
    DECLARE_SERIAL(CWinObjThumbnail)
public:
    explicit CWinObjThumbnail(WORD x = 0, WORD y = 0, EOpCode code = eWinThumbnail);

    CWinPropThumbnail m_PropThumbnail;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropThumbnail; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

// Offers no common property and cannot move.
class CWinObjWebBrowser : public CWinObjData {
    DECLARE_SERIAL(CWinObjWebBrowser)
public:
    explicit CWinObjWebBrowser(WORD x = 0, WORD y = 0, EOpCode code = eWinWebBrowser);

    CWinPropWebBrowser m_PropWebBrowser;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropWebBrowser; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

class CWinObjArc : public CWinObjData {
    DECLARE_SERIAL(CWinObjArc)
public:
    explicit CWinObjArc(WORD x = 0, WORD y = 0, EOpCode code = eWinArc);

    bool StretchInEditor() override { return true; }

    CWinPropArc m_PropArc;

protected:
    CWinElementProperty* SpecificProp() override { return &m_PropArc; }
    std::vector<CWinElementProperty*> DumpedProps() override;
};

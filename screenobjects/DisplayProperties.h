// The properties of graphic objects that display point data over time or in
// bulk (trend, meter, alarm list, bar graph) and of the shapes (polygon,
// polyline, rectangle, arc, ellipse).
#pragma once

#include "WinElementProperty.h"

#include <array>

class CWinPropTrend : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropTrend)
public:
    CWinPropTrend();
    CWinPropTrend(const CWinPropTrend& other) : CWinPropTrend() { *this = other; }
    CWinPropTrend& operator=(const CWinPropTrend& other);

    // Older data: version 1 gets the seconds clock as its time tag and a sample
    // rate of 1; below version 3 the dynamic scale is off.
    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // False when the time tag cannot be named.
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    // Index 0 the trend point, 1 the reset point, any other the time tag.
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    // Working state of the editor and renderer, only copied.
    DWORD m_dwFirstValue;
    CString m_strTrendPoint;
    CString m_strResetPoint;
    CString m_strTimeTag;
    WORD m_wWidth;
    WORD m_wHeight;
    std::array<DWORD, 6> m_WorkValues;
    std::array<CString, 2> m_WorkTexts;
    LONG m_nSampleRate;
    LONG m_nInterval;
    std::array<WORD, 4> m_WorkNumbers;
    // 0 or 1.
    DWORD m_dwDynamicScale;

private:
    CString* PointOf(int index);
};

// Its point name lives in memory only: archived, packed, dumped and copied as
// the base.
class CWinPropMeter : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropMeter)
public:
    CWinPropMeter();
    CWinPropMeter(const CWinPropMeter& other) : CWinPropMeter() { *this = other; }
    CWinPropMeter& operator=(const CWinPropMeter& other);

    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    CString m_strPointTag;
};

// The alarm and event list. Its dump has no base lines.
class CWinPropAlarm : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropAlarm)
public:
    CWinPropAlarm();
    CWinPropAlarm(const CWinPropAlarm& other) : CWinPropAlarm() { *this = other; }
    CWinPropAlarm& operator=(const CWinPropAlarm& other);

    void Serialize(CArchive& ar) override;
    // The panel gets 0 in place of the alarms per page.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    float m_flSize;
    DWORD m_dwNumAlarmsOnPage;
    bool m_bShowTag;
    bool m_bShowStatus;
    bool m_bShowAlarmText;
    bool m_bShowValue;
    bool m_bShowTimeDate;
    bool m_bShowEvents;
};

class CWinPropBarGraph : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropBarGraph)
public:
    CWinPropBarGraph();
    CWinPropBarGraph(const CWinPropBarGraph& other) : CWinPropBarGraph() { *this = other; }
    CWinPropBarGraph& operator=(const CWinPropBarGraph& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;
    void GetPointTag(CString* tag, int index) override;
    void SetPointTag(CString* tag, int index) override;

    // 0 to 5, drawn by the renderer and the panel.
    LONG m_nBarStyle;
    CString m_strPointTag;
    WORD m_wWidth;
    WORD m_wHeight;
    WORD m_w3DDepth;
};

// The polygon and the polyline: up to 128 nodes relative to the object's origin.
class CWinPropNodes : public CWinElementProperty {
public:
    static constexpr int kMaxNodes = 128;
    struct SNode {
        float x;
        float y;
    };

    CWinPropNodes& operator=(const CWinPropNodes& other);

    // A stored count above the table's size is refused with the archive
    // exception; the nodes are then left as they were.
    void Serialize(CArchive& ar) override;
    // Nodes packed as WORDs (truncated toward zero, low 16 bits).
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // A packed count above the table's size is read past and refused with
    // false, so the object is dropped and the objects behind it still read.
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    // FALSE when the table is full.
    BOOL AddNode(int x, int y);
    // Answers whether `index` names the last node or lies beyond it, on a list
    // that is not empty; the list is left as it is.
    BOOL DeleteNode(int index);

    WORD m_wNumNodes;
    std::array<SNode, kMaxNodes> m_Nodes;

protected:
    explicit CWinPropNodes(EPropType type);
    CWinPropNodes(const CWinPropNodes& other) = default;
    // The count that can be used safely, for a count set from outside.
    int ValidNodes() const;
};

class CWinPropShape : public CWinPropNodes {
    DECLARE_SERIAL(CWinPropShape)
public:
    CWinPropShape();
};

class CWinPropLine : public CWinPropNodes {
    DECLARE_SERIAL(CWinPropLine)
public:
    CWinPropLine();
};

class CWinPropRect : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropRect)
public:
    CWinPropRect();
    CWinPropRect(const CWinPropRect& other) : CWinPropRect() { *this = other; }
    CWinPropRect& operator=(const CWinPropRect& other);

    // The corner radius from object version 2 on.
    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    WORD m_wWidth;
    WORD m_wHeight;
    WORD m_wRadius;
};

class CWinPropArc : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropArc)
public:
    CWinPropArc();
    CWinPropArc(const CWinPropArc& other) : CWinPropArc() { *this = other; }
    CWinPropArc& operator=(const CWinPropArc& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    WORD m_wWidth;
    WORD m_wHeight;
    LONG m_nArcType;
};

class CWinPropEllipse : public CWinElementProperty {
    DECLARE_SERIAL(CWinPropEllipse)
public:
    CWinPropEllipse();
    CWinPropEllipse(const CWinPropEllipse& other) : CWinPropEllipse() { *this = other; }
    CWinPropEllipse& operator=(const CWinPropEllipse& other);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    WORD m_wWidth;
    WORD m_wHeight;
};

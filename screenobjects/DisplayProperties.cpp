// The display and shape properties: archive forms (with the defaults of older
// object versions), packed forms, dump lines, copies, and the node table of the
// polygon and polyline.
#include "DisplayProperties.h"

#include "CommonProperties.h"

#include "larkpost/KSLog.h"

using namespace winprop;

// Stores, packs, prints and copies the settings of trend, meter, alarm, bar graph and shape
// objects. The Serialize, Pack and UnPack overrides run the base form first and test m_bUsed after
// it, so an unused property adds nothing behind the base part. Serialize works in both directions
// and fills in defaults where the loaded version is older than a field. The packed form has no
// version test here, so Pack and UnPack must agree on fields, widths and order. Polygon and
// polyline share one node table, whose count is held to kMaxNodes before it serves as an index.
IMPLEMENT_SERIAL(CWinPropTrend, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropMeter, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropAlarm, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropBarGraph, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropShape, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropLine, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropRect, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropArc, CWinElementProperty, 1)
IMPLEMENT_SERIAL(CWinPropEllipse, CWinElementProperty, 1)

namespace {
// The time tag of trends stored before they had one: the panel's seconds clock.
constexpr const char* kSecondsClock = "SYS__CK_SECONDS";
}  // namespace

// ---- CWinPropTrend ----------------------------------------------------------------

CWinPropTrend::CWinPropTrend()
    : CWinElementProperty(EPropType::Trend),
      m_dwFirstValue(0),
      m_wWidth(0),
      m_wHeight(0),
      m_WorkValues{},
      m_nSampleRate(0),
      m_nInterval(0),
      m_WorkNumbers{},
      m_dwDynamicScale(0)
{
    // Version 2 brought the time tag and sample rate, version 3 the dynamic scale. A further
    // archived field needs a higher number here and its own GetLoadedVersion test in Serialize.
    SetCurrentVersion(3);
}

// The copy constructor builds a default object and then assigns through here, so a member left out
// of this list would hold its constructor default in every copy.
CWinPropTrend& CWinPropTrend::operator=(const CWinPropTrend& other)
{
    CWinElementProperty::operator=(other);
    m_dwFirstValue = other.m_dwFirstValue;
    m_strTrendPoint = other.m_strTrendPoint;
    m_strResetPoint = other.m_strResetPoint;
    m_strTimeTag = other.m_strTimeTag;
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    m_WorkValues = other.m_WorkValues;
    m_WorkTexts = other.m_WorkTexts;
    m_nSampleRate = other.m_nSampleRate;
    m_nInterval = other.m_nInterval;
    m_WorkNumbers = other.m_WorkNumbers;
    m_dwDynamicScale = other.m_dwDynamicScale;
    return *this;
}

// The archive has no field names, so the order of the calls is the format. After the base part a
// version 1 archive ends with the interval, version 2 with the sample rate and version 3 with the
// dynamic scale.
void CWinPropTrend::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_strTrendPoint);
    Archive(ar, m_strResetPoint);
    Archive(ar, m_wWidth);
    Archive(ar, m_wHeight);
    Archive(ar, m_nInterval);
    const bool loading = ar.IsLoading();
    // The version counts only while loading; storing writes the newest layout, even for an object
    // that came from an old archive. Reading a time tag from version 1 data would consume bytes
    // that belong to whatever follows.
    if (loading && GetLoadedVersion() < 2) {
        m_strTimeTag = kSecondsClock;
        m_nSampleRate = 1;
    } else {
        Archive(ar, m_strTimeTag);
        Archive(ar, m_nSampleRate);
    }
    // Version 2 data took the reading branch above and stops here: its time tag and sample rate
    // come from the archive, but the scale is set without a read.
    if (loading && GetLoadedVersion() < 3)
        m_dwDynamicScale = 0;
    else
        Archive(ar, m_dwDynamicScale);
}

// The time tag sits between the interval and the sample rate, as in the archive, and UnPack relies
// on that place.
void CWinPropTrend::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackRef(m_strTrendPoint, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    PackRef(m_strResetPoint, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    PackValue(file, m_wWidth);
    PackValue(file, m_wHeight);
    PackValue(file, m_nInterval);
    PackRef(m_strTimeTag, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    PackValue(file, m_nSampleRate);
    // One byte in the packed form, though the archive holds the full DWORD. UnPack reads a BYTE to
    // match; a different width on either side would shift everything behind it.
    PackValue(file, static_cast<BYTE>(m_dwDynamicScale));
}

// The results for the trend and reset points are dropped, so a failure to name either of them does
// not fail the object.
bool CWinPropTrend::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    UnPackRef(m_strTrendPoint, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    UnPackRef(m_strResetPoint, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    m_wWidth = UnPackValue<WORD>(file);
    m_wHeight = UnPackValue<WORD>(file);
    m_nInterval = UnPackValue<LONG>(file);
    // Held back until the end, because the sample rate and the scale still lie behind this
    // reference and must be read even when the tag cannot be named.
    const bool result = UnPackRef(m_strTimeTag, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    m_nSampleRate = UnPackValue<LONG>(file);
    // Brings the byte back to the 0 or 1 the member allows: a packed 255 becomes 1.
    m_dwDynamicScale = UnPackValue<BYTE>(file) != 0 ? 1 : 0;
    return result;
}

void CWinPropTrend::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Bar Graph='%s'", m_strTrendPoint.GetString());
    AddLine(lines, "Reset='%s'", m_strResetPoint.GetString());
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
    AddLine(lines, "Interval='%d'", m_nInterval);
    AddLine(lines, "Time Tag='%s'", m_strTimeTag.GetString());
    AddLine(lines, "Sample Rate='%d'", m_nSampleRate);
    AddLine(lines, "Dynamic Scale='%d'", static_cast<int>(m_dwDynamicScale));
}

// Reading and setting a tag both go through this choice, so they cannot disagree about an index.
// The result is never null: an index such as -1 or 7 lands on the time tag.
CString* CWinPropTrend::PointOf(int index)
{
    switch (index) {
    case 0:
        return &m_strTrendPoint;
    case 1:
        return &m_strResetPoint;
    default:
        return &m_strTimeTag;
    }
}

void CWinPropTrend::GetPointTag(CString* tag, int index) { GetNamedPoint(*PointOf(index), tag); }

void CWinPropTrend::SetPointTag(CString* tag, int index) { SetNamedPoint(*PointOf(index), tag); }

// ---- CWinPropMeter ----------------------------------------------------------------

CWinPropMeter::CWinPropMeter() : CWinElementProperty(EPropType::Meter) {}

// The point name of the target stays as it was. As the copy constructor also comes through here, a
// copied meter starts with an empty name.
CWinPropMeter& CWinPropMeter::operator=(const CWinPropMeter& other)
{
    CWinElementProperty::operator=(other);
    return *this;
}

// The index is ignored, since a meter has a single point.
void CWinPropMeter::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

void CWinPropMeter::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

// ---- CWinPropAlarm ----------------------------------------------------------------

CWinPropAlarm::CWinPropAlarm()
    : CWinElementProperty(EPropType::Alarm),
      m_flSize(0.5f),
      m_dwNumAlarmsOnPage(0),
      m_bShowTag(false),
      m_bShowStatus(false),
      m_bShowAlarmText(false),
      m_bShowValue(false),
      m_bShowTimeDate(false),
      m_bShowEvents(false)
{
    // Version 2 added m_bShowEvents, which Serialize switches off when it loads older data.
    SetCurrentVersion(2);
}

CWinPropAlarm& CWinPropAlarm::operator=(const CWinPropAlarm& other)
{
    CWinElementProperty::operator=(other);
    m_flSize = other.m_flSize;
    m_dwNumAlarmsOnPage = other.m_dwNumAlarmsOnPage;
    m_bShowTag = other.m_bShowTag;
    m_bShowStatus = other.m_bShowStatus;
    m_bShowAlarmText = other.m_bShowAlarmText;
    m_bShowValue = other.m_bShowValue;
    m_bShowTimeDate = other.m_bShowTimeDate;
    m_bShowEvents = other.m_bShowEvents;
    return *this;
}

void CWinPropAlarm::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_flSize);
    Archive(ar, m_dwNumAlarmsOnPage);
    // The list holds pointers so that one loop can both load and store, and its order is the
    // archive's order. m_bShowEvents stays out of it because version 1 data ends with the time and
    // date flag.
    for (bool* flag : {&m_bShowTag, &m_bShowStatus, &m_bShowAlarmText, &m_bShowValue, &m_bShowTimeDate})
        Archive(ar, *flag);
    if (ar.IsLoading() && GetLoadedVersion() < 2)
        m_bShowEvents = false;
    else
        Archive(ar, m_bShowEvents);
}

void CWinPropAlarm::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackFloat(file, m_flSize);
    // The slot must be written even though it carries no setting, as UnPack reads a DWORD here. An
    // object with 10 alarms per page that is packed and unpacked comes back with 0.
    PackValue<DWORD>(file, 0);
    // All six flags go out without condition, unlike in the archive, where the last one depends on
    // the version. The list in UnPack must keep the same order.
    for (bool flag : {m_bShowTag, m_bShowStatus, m_bShowAlarmText, m_bShowValue, m_bShowTimeDate, m_bShowEvents})
        PackFlag(file, flag);
}

// Always answers true: an alarm list names no point here, so there is no reference that could fail
// to resolve.
bool CWinPropAlarm::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_flSize = UnPackFloat(file);
    m_dwNumAlarmsOnPage = UnPackValue<DWORD>(file);
    for (bool* flag : {&m_bShowTag, &m_bShowStatus, &m_bShowAlarmText, &m_bShowValue, &m_bShowTimeDate, &m_bShowEvents})
        *flag = UnPackFlag(file);
    return true;
}

// Prints the values as held, whether or not the property is in use. The lines carry member names
// and no quotes, unlike the other dumps of these properties.
void CWinPropAlarm::DumpData(CStringArray& lines)
{
    AddLine(lines, "m_flSize=%f", static_cast<double>(m_flSize));
    AddLine(lines, "m_dwNumAlarmsOnPage=%d", static_cast<int>(m_dwNumAlarmsOnPage));
    AddLine(lines, "m_bShowTag=%d", m_bShowTag ? 1 : 0);
    AddLine(lines, "m_bShowStatus=%d", m_bShowStatus ? 1 : 0);
    AddLine(lines, "m_bShowAlarmText=%d", m_bShowAlarmText ? 1 : 0);
    AddLine(lines, "m_bShowValue=%d", m_bShowValue ? 1 : 0);
    AddLine(lines, "m_bShowTimeDate=%d", m_bShowTimeDate ? 1 : 0);
    AddLine(lines, "m_bShowEvents=%d", m_bShowEvents ? 1 : 0);
}

// ---- CWinPropBarGraph -------------------------------------------------------------

CWinPropBarGraph::CWinPropBarGraph()
    : CWinElementProperty(EPropType::BarGraph), m_nBarStyle(0), m_wWidth(0), m_wHeight(0), m_w3DDepth(0)
{
}

// Copy construction relies on this list too, so a new member has to be added here as well.
CWinPropBarGraph& CWinPropBarGraph::operator=(const CWinPropBarGraph& other)
{
    CWinElementProperty::operator=(other);
    m_nBarStyle = other.m_nBarStyle;
    m_strPointTag = other.m_strPointTag;
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    m_w3DDepth = other.m_w3DDepth;
    return *this;
}

// There is only one layout and no version test. A new field would need a current version set in
// the constructor and a default for older archives, as the trend does it.
void CWinPropBarGraph::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_nBarStyle);
    Archive(ar, m_strPointTag);
    // Width, height and depth are archived in the order of this list; Pack and UnPack repeat the
    // same order.
    for (WORD* size : {&m_wWidth, &m_wHeight, &m_w3DDepth})
        Archive(ar, *size);
}

void CWinPropBarGraph::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_nBarStyle);
    PackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, SRecID::ePoint, owner, file, callback, context);
    for (WORD size : {m_wWidth, m_wHeight, m_w3DDepth})
        PackValue(file, size);
}

bool CWinPropBarGraph::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_nBarStyle = UnPackValue<LONG>(file);
    // The answer waits until the three sizes behind the reference, six bytes, are read. Returning
    // at once on a failed name would leave the file in the middle of this property.
    const bool result = UnPackRef(m_strPointTag, IDS_POINT_ATTRIBUTE_PROPERTIES, owner, file, callback, context);
    for (WORD* size : {&m_wWidth, &m_wHeight, &m_w3DDepth})
        *size = UnPackValue<WORD>(file);
    return result;
}

void CWinPropBarGraph::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Bar Graph='%s'", m_strPointTag.GetString());
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
    AddLine(lines, "3D Depth='%d'", m_w3DDepth);
}

void CWinPropBarGraph::GetPointTag(CString* tag, int) { GetNamedPoint(m_strPointTag, tag); }

void CWinPropBarGraph::SetPointTag(CString* tag, int) { SetNamedPoint(m_strPointTag, tag); }

// ---- CWinPropShape, CWinPropLine --------------------------------------------------

CWinPropNodes::CWinPropNodes(EPropType type) : CWinElementProperty(type), m_wNumNodes(0), m_Nodes{} {}

// m_wNumNodes is public and can be set to anything a WORD holds. A count of 5 is returned as 5, a
// count of 200 as 128, so a loop up to this result stays inside the table.
int CWinPropNodes::ValidNodes() const { return m_wNumNodes < kMaxNodes ? m_wNumNodes : kMaxNodes; }

// The target takes the limited count: a source claiming 200 nodes gives 128. Table entries behind
// the copied ones keep their former contents and mean nothing, as the count excludes them.
CWinPropNodes& CWinPropNodes::operator=(const CWinPropNodes& other)
{
    CWinElementProperty::operator=(other);
    m_wNumNodes = static_cast<WORD>(other.ValidNodes());
    std::copy_n(other.m_Nodes.begin(), m_wNumNodes, m_Nodes.begin());
    return *this;
}

void CWinPropNodes::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    // The two directions are written apart because loading has to check the count before it
    // touches the table.
    if (ar.IsStoring()) {
        // The stored count and the loop use the same limited number. With m_wNumNodes at 200 the
        // archive gets the count 128 and exactly 128 pairs, which the loading side accepts.
        ar << static_cast<WORD>(ValidNodes());
        for (int i = 0; i < ValidNodes(); ++i)
            ar << m_Nodes[i].x << m_Nodes[i].y;
        return;
    }
    WORD count = 0;
    ar >> count;
    // This has to come before the loop, which would otherwise write past the end of m_Nodes. The
    // throw does not return, so the assignment of the count below is not reached either.
    if (count > kMaxNodes) {
        KSLogMessage(KS_LOG_ERROR, "A shape holds %u nodes, more than the %d its table takes", count, kMaxNodes);
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    for (int i = 0; i < count; ++i)
        ar >> m_Nodes[i].x >> m_Nodes[i].y;
    // Set last, so that an archive exception in the middle of the nodes leaves the former count in
    // place, although some table entries may already be overwritten.
    m_wNumNodes = count;
}

void CWinPropNodes::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, static_cast<WORD>(ValidNodes()));
    // Fractions are lost in this form, while the archive keeps the floats: a node at 12.75 is
    // packed as 12 and unpacked as 12.0.
    for (int i = 0; i < ValidNodes(); ++i) {
        PackValue(file, static_cast<WORD>(TruncateFloat(m_Nodes[i].x)));
        PackValue(file, static_cast<WORD>(TruncateFloat(m_Nodes[i].y)));
    }
}

bool CWinPropNodes::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    const WORD count = UnPackValue<WORD>(file);
    if (count > kMaxNodes) {
        KSLogMessage(KS_LOG_ERROR, "A packed shape holds %u nodes, more than the %d its table takes", count, kMaxNodes);
        // A packed node takes two WORDs, so a count of 200 means 800 bytes to pass over. Without
        // the skip the next object would be read from the middle of these nodes.
        SkipBytes(file, static_cast<ULONGLONG>(count) * 2 * sizeof(WORD));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        m_Nodes[i].x = static_cast<float>(UnPackValue<WORD>(file));
        m_Nodes[i].y = static_cast<float>(UnPackValue<WORD>(file));
    }
    // Taken over only once the nodes are in the table; on the refused path above the former nodes
    // and count stay valid.
    m_wNumNodes = count;
    return true;
}

void CWinPropNodes::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    // Prints the count as it is set, not the limited one, so a value above 128 shows up in the
    // dump. The nodes themselves are not listed.
    AddLine(lines, "NumNodes='%d'", m_wNumNodes);
}

// The count doubles as the index of the next free entry. With 127 nodes the new one goes to entry
// 127 and the count becomes 128; the next call then answers FALSE and changes nothing.
BOOL CWinPropNodes::AddNode(int x, int y)
{
    if (m_wNumNodes >= kMaxNodes)
        return FALSE;
    m_Nodes[m_wNumNodes] = SNode{static_cast<float>(x), static_cast<float>(y)};
    ++m_wNumNodes;
    return TRUE;
}

BOOL CWinPropNodes::DeleteNode(int index)
{
    return m_wNumNodes != 0 && index + 1 >= static_cast<int>(m_wNumNodes) ? TRUE : FALSE;
}

CWinPropShape::CWinPropShape() : CWinPropNodes(EPropType::Shape) {}

CWinPropLine::CWinPropLine() : CWinPropNodes(EPropType::Line) {}

// ---- CWinPropRect, CWinPropArc, CWinPropEllipse -----------------------------------

CWinPropRect::CWinPropRect() : CWinElementProperty(EPropType::Rect), m_wWidth(0), m_wHeight(0), m_wRadius(0)
{
    // Version 2 added the corner radius. The constructor's 0 matches what Serialize gives to older
    // rectangles.
    SetCurrentVersion(2);
}

CWinPropRect& CWinPropRect::operator=(const CWinPropRect& other)
{
    CWinElementProperty::operator=(other);
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    m_wRadius = other.m_wRadius;
    return *this;
}

void CWinPropRect::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_wWidth);
    Archive(ar, m_wHeight);
    // A version 1 archive ends with the height, so the radius is set without a read. Storing
    // always writes it.
    if (ar.IsLoading() && GetLoadedVersion() < 2)
        m_wRadius = 0;
    else
        Archive(ar, m_wRadius);
}

void CWinPropRect::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    // The radius is always part of the packed form, three WORDs in all, and UnPack reads it
    // without asking for a version.
    for (WORD size : {m_wWidth, m_wHeight, m_wRadius})
        PackValue(file, size);
}

// Nothing here refers to another record, so the answer is always true.
bool CWinPropRect::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    for (WORD* size : {&m_wWidth, &m_wHeight, &m_wRadius})
        *size = UnPackValue<WORD>(file);
    return true;
}

void CWinPropRect::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
    AddLine(lines, "Radius='%d'", m_wRadius);
}

CWinPropArc::CWinPropArc() : CWinElementProperty(EPropType::Arc), m_wWidth(0), m_wHeight(0), m_nArcType(0) {}

CWinPropArc& CWinPropArc::operator=(const CWinPropArc& other)
{
    CWinElementProperty::operator=(other);
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    m_nArcType = other.m_nArcType;
    return *this;
}

// A single layout without version test, so a field added here would also need a version to tell
// older archives apart.
void CWinPropArc::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_wWidth);
    Archive(ar, m_wHeight);
    Archive(ar, m_nArcType);
}

void CWinPropArc::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_wWidth);
    PackValue(file, m_wHeight);
    // Written as a LONG behind two WORDs, eight bytes in all; UnPack must read the same widths.
    PackValue(file, m_nArcType);
}

bool CWinPropArc::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_wWidth = UnPackValue<WORD>(file);
    m_wHeight = UnPackValue<WORD>(file);
    m_nArcType = UnPackValue<LONG>(file);
    return true;
}

void CWinPropArc::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
    AddLine(lines, "ArcType='%d'", m_nArcType);
}

CWinPropEllipse::CWinPropEllipse() : CWinElementProperty(EPropType::Ellipse), m_wWidth(0), m_wHeight(0) {}

// Copy construction also ends here, so a new member must join this list to survive a copy.
CWinPropEllipse& CWinPropEllipse::operator=(const CWinPropEllipse& other)
{
    CWinElementProperty::operator=(other);
    m_wWidth = other.m_wWidth;
    m_wHeight = other.m_wHeight;
    return *this;
}

void CWinPropEllipse::Serialize(CArchive& ar)
{
    CWinElementProperty::Serialize(ar);
    if (!m_bUsed)
        return;
    Archive(ar, m_wWidth);
    Archive(ar, m_wHeight);
}

// The plainest packed form of these properties: two WORDs behind the base part, read back in the
// same order.
void CWinPropEllipse::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::Pack(owner, file, callback, context);
    if (!m_bUsed)
        return;
    PackValue(file, m_wWidth);
    PackValue(file, m_wHeight);
}

bool CWinPropEllipse::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CWinElementProperty::UnPack(owner, file, callback, context);
    if (!m_bUsed)
        return true;
    m_wWidth = UnPackValue<WORD>(file);
    m_wHeight = UnPackValue<WORD>(file);
    return true;
}

// Like the other dumps, this does not ask for m_bUsed, so an unused ellipse still lists its sizes.
void CWinPropEllipse::DumpData(CStringArray& lines)
{
    CWinElementProperty::DumpData(lines);
    AddLine(lines, "Width='%d'", m_wWidth);
    AddLine(lines, "Height='%d'", m_wHeight);
}

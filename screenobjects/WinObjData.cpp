// The graphic screen objects: which properties each kind requires and offers,
// their archive and packed forms, the factory entries of their codes, and the
// origin correction of polygons and polylines.
#include "WinObjData.h"

#include <algorithm>
#include <atomic>
#include <chrono>

// Builds the graphic screen objects out of properties and moves them through the archive, packed
// and dump forms. Each constructor marks properties as required or merely offered, and the base
// class then does the work for all kinds: the CGDIObjData part, the kind's own property, then the
// nine common ones in a fixed order. Reading has to walk the same order as writing, because
// nothing between the properties marks where one ends. The classes register themselves by
// operation code during static initialization, so the factory can make an empty object that UnPack
// then fills.
IMPLEMENT_SERIAL(CWinObjData, CGDIObjData, 1)
IMPLEMENT_SERIAL(CWinObjStaticText, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjPointInfo, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjBitmap, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjTrend, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjMeter, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjButton, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjLogCtrl, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjAlarm, CWinObjLogCtrl, 1)
IMPLEMENT_SERIAL(CWinObjBarGraph, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjShape, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjLine, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjRect, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjEllipse, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjDyn2Bitmap, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjDyn16Bitmap, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjThumbnail, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjWebBrowser, CWinObjData, 1)
IMPLEMENT_SERIAL(CWinObjArc, CWinObjData, 1)

namespace {
// Gives every class a plain function of one signature for the factory's table. The object
// constructors take x, y, code, while the CWinObjData base takes the code first. The caller owns
// the new object.
template <class OBJECT>
COperationObj* CreateAtOrigin(COperationObj::EOpCode code)
{
    return new OBJECT(0, 0, code);
}

// The factory builds each graphic object at 0,0 with its code.
bool RegisterGraphicObjects()
{
    using Op = COperationObj;
    Op::RegisterOperationClass(Op::eWinStaticText, &CreateAtOrigin<CWinObjStaticText>);
    Op::RegisterOperationClass(Op::eWinPointInfo, &CreateAtOrigin<CWinObjPointInfo>);
    Op::RegisterOperationClass(Op::eWinBitmap, &CreateAtOrigin<CWinObjBitmap>);
    Op::RegisterOperationClass(Op::eWinTrend, &CreateAtOrigin<CWinObjTrend>);
    Op::RegisterOperationClass(Op::eWinMeter, &CreateAtOrigin<CWinObjMeter>);
    Op::RegisterOperationClass(Op::eWinButton, &CreateAtOrigin<CWinObjButton>);
    Op::RegisterOperationClass(Op::eWinAlarm, &CreateAtOrigin<CWinObjAlarm>);
    Op::RegisterOperationClass(Op::eWinBarGraph, &CreateAtOrigin<CWinObjBarGraph>);
    Op::RegisterOperationClass(Op::eWinShape, &CreateAtOrigin<CWinObjShape>);
    Op::RegisterOperationClass(Op::eWinLine, &CreateAtOrigin<CWinObjLine>);
    Op::RegisterOperationClass(Op::eWinRect, &CreateAtOrigin<CWinObjRect>);
    Op::RegisterOperationClass(Op::eWinEllipse, &CreateAtOrigin<CWinObjEllipse>);
    Op::RegisterOperationClass(Op::eWinDyn2Bitmap, &CreateAtOrigin<CWinObjDyn2Bitmap>);
    Op::RegisterOperationClass(Op::eWinDyn16Bitmap, &CreateAtOrigin<CWinObjDyn16Bitmap>);
    Op::RegisterOperationClass(Op::eWinThumbnail, &CreateAtOrigin<CWinObjThumbnail>);
    Op::RegisterOperationClass(Op::eWinWebBrowser, &CreateAtOrigin<CWinObjWebBrowser>);
    Op::RegisterOperationClass(Op::eWinArc, &CreateAtOrigin<CWinObjArc>);
    return true;
}
// Runs the registration as a side effect of initializing the constant. Statics of other source
// files have no fixed order relative to it, so their constructors must not count on these codes
// being known.
const bool kWinObjDataRegistered = RegisterGraphicObjects();

// Offers the properties that the engineer may switch on.
void EnableProps(std::initializer_list<CWinElementProperty*> props)
{
    for (CWinElementProperty* prop : props)
        prop->Enable();
}

// The clock's zero point is unspecified, so only differences between two results mean something.
// The 32-bit result wraps after about 49.7 days; subtracting two values as DWORD still gives the
// right distance across one wrap.
DWORD MillisecondsSinceStart()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Shifts the nodes so that their smallest x and y become 0 and moves the origin by the same
// amount, so the figure stays in place. With origin 100,50 and nodes (10,5), (30,-4), (20,8) the
// smallest values are 10 and -4: the nodes become (0,9), (20,0), (10,12) and the origin 110,46.
void AdjustNodesLocation(CWinPropNodes& nodes, WORD& x, WORD& y)
{
    // The stored number may exceed the array, so it is capped before it is used as an index bound.
    // Without nodes there is no smallest one, and the origin stays.
    const int count = std::min<int>(nodes.m_wNumNodes, CWinPropNodes::kMaxNodes);
    if (count == 0)
        return;
    float smallestX = nodes.m_Nodes[0].x;
    float smallestY = nodes.m_Nodes[0].y;
    for (int i = 1; i < count; ++i) {
        smallestX = std::min(smallestX, nodes.m_Nodes[i].x);
        smallestY = std::min(smallestY, nodes.m_Nodes[i].y);
    }
    // Nodes already starting at 0,0 need no shift, so calling this again after an adjustment
    // changes nothing.
    if (smallestX == 0.0f && smallestY == 0.0f)
        return;
    for (int i = 0; i < count; ++i) {
        nodes.m_Nodes[i].x -= smallestX;
        nodes.m_Nodes[i].y -= smallestY;
    }
    // Coordinates are 16-bit: an origin left of or above the display wraps
    // round, which a reader taking them as signed sees as a negative position.
    x = static_cast<WORD>(x + winprop::TruncateFloat(smallestX));
    // For example, y 3 with a smallest node y of -5.0 gives -2, stored as 65534.
    y = static_cast<WORD>(y + winprop::TruncateFloat(smallestY));
}
}  // namespace

// ---- CWinObjData ------------------------------------------------------------------

CWinObjData::CWinObjData(EOpCode code, WORD x, WORD y)
    : CGDIObjData(code, x, y),
      m_Rect(x, y - 2, x + 2, y),
      m_WorkBytes{},
      m_bCanMove(0),
      m_bCanRotate(0),
      m_RedrawFlags{false, false}
{
}

// This order is part of the stored formats: archive, pack and unpack all walk it, so a property
// moved, added or removed here makes existing data unreadable. The pointers refer to members of
// this object and live no longer than it does. CopyAllProps names the same nine on its own and
// must be kept in step.
std::array<CWinElementProperty*, 9> CWinObjData::CommonProps()
{
    return {&m_PropFont,    &m_PropFill,   &m_PropTouch,  &m_PropPen,   &m_PropVisible,
            &m_PropBlink, &m_PropMove_X, &m_PropMove_Y, &m_PropRotate};
}

void CWinObjData::Serialize(CArchive& ar)
{
    CGDIObjData::Serialize(ar);
    CWinElementProperty* specific = SpecificProp();
    // Without a property of its own, an object stores just the CGDIObjData part; the common
    // properties are left out too. Pack and UnPack make the same choice, so the forms stay
    // readable.
    if (!specific)
        return;
    // Loading also replaces the enabled and required flags that the constructor set, since they
    // are part of each property's archive form.
    specific->Serialize(ar);
    SerializeProps(ar);
}

void CWinObjData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::Pack(owner, file, callback, context);
    CWinElementProperty* specific = SpecificProp();
    if (!specific)
        return;
    specific->Pack(owner, file, callback, context);
    PackProps(owner, file, callback, context);
}

bool CWinObjData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CGDIObjData::UnPack(owner, file, callback, context);
    CWinElementProperty* specific = SpecificProp();
    if (!specific)
        return true;
    // Both results are taken before they are combined. Joining the calls directly with && would
    // skip the common properties after a false result and leave the file position in the middle of
    // the object.
    const bool own = specific->UnPack(owner, file, callback, context);
    const bool common = UnPackProps(owner, file, callback, context);
    return own && common;
}

// The class's DumpedProps chooses what appears and in which order, independently of the stored
// order. None of the lists given below names the move or rotate properties, so those do not show
// up in a dump.
void CWinObjData::DumpData(CStringArray& lines)
{
    CGDIObjData::DumpData(lines);
    for (CWinElementProperty* prop : DumpedProps())
        prop->DumpData(lines);
}

void CWinObjData::SerializeProps(CArchive& ar)
{
    for (CWinElementProperty* prop : CommonProps())
        prop->Serialize(ar);
}

void CWinObjData::PackProps(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    for (CWinElementProperty* prop : CommonProps())
        prop->Pack(owner, file, callback, context);
}

bool CWinObjData::UnPackProps(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    bool result = true;
    // UnPack stands left of && so that it runs for each property even after an earlier one
    // returned false; otherwise the following data would be read from the wrong place.
    for (CWinElementProperty* prop : CommonProps())
        result = prop->UnPack(owner, file, callback, context) && result;
    return result;
}

// Tests only whether the object offers the property; one that is offered but switched off is still
// returned. IsUsedProp is the stricter test, which needs both flags.
CWinElementProperty* CWinObjData::GetWinProp(CWinElementProperty* prop)
{
    return prop && prop->m_bEnabled ? prop : nullptr;
}

bool CWinObjData::IsUsedProp(CWinElementProperty* prop) { return prop && prop->m_bEnabled && prop->m_bUsed; }

bool CWinObjData::IsEnabledProp(CWinElementProperty* prop) { return prop && prop->m_bEnabled; }

// Clears the used flag and nothing else: values, required and enabled flags stay, and the kind's
// own property is not touched. For m_PropTouch the effect does not outlast packing, because its
// Pack sets the flag again when a slot holds a key operation.
void CWinObjData::RemoveAllProps()
{
    for (CWinElementProperty* prop : CommonProps())
        prop->m_bUsed = false;
}

// The members are assigned one by one because assignment is not virtual: through the base pointers
// of CommonProps only the base fields would be copied. The touch property makes key operations of
// its own, so the two objects share none. The kind's own property, m_bCanMove and m_bCanRotate
// stay as they are in the target.
void CWinObjData::CopyAllProps(CWinObjData* other)
{
    if (!other || other == this)
        return;
    m_PropFont = other->m_PropFont;
    m_PropFill = other->m_PropFill;
    m_PropTouch = other->m_PropTouch;
    m_PropPen = other->m_PropPen;
    m_PropVisible = other->m_PropVisible;
    m_PropBlink = other->m_PropBlink;
    m_PropMove_X = other->m_PropMove_X;
    m_PropMove_Y = other->m_PropMove_Y;
    m_PropRotate = other->m_PropRotate;
}

// Resets the two ability members first but never disables a property, so a move or rotate property
// enabled earlier stays enabled. Moving always covers both axes.
void CWinObjData::SetDynamicAbility(long flags)
{
    m_bCanMove = m_bCanRotate = 0;
    if (flags & eCanMove) {
        m_bCanMove = 1;
        m_PropMove_X.Enable();
        m_PropMove_Y.Enable();
    }
    if (flags & eCanRotate) {
        m_bCanRotate = 1;
        m_PropRotate.Enable();
    }
}

// ---- The object classes -------------------------------------------------------------

CWinObjStaticText::CWinObjStaticText(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    // MakeRequired also sets used and enabled, so a new text carries its own property, font and
    // fill before an editor has set anything. The pen is neither required nor offered here,
    // although the dump lists it.
    m_PropStaticText.MakeRequired();
    m_PropFont.MakeRequired();
    m_PropFill.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

// Takes one parameter, so it does not override the two-parameter GetDisplayText of CGDIObjData.
// The result is false whatever the text is.
bool CWinObjStaticText::GetDisplayText(CString& text)
{
    text = m_PropStaticText.m_strText;
    return false;
}

std::vector<CWinElementProperty*> CWinObjStaticText::DumpedProps()
{
    return {&m_PropStaticText, &m_PropFont, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

CWinObjPointInfo::CWinObjPointInfo(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropPointInfo.MakeRequired();
    m_PropFont.MakeRequired();
    m_PropFill.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjPointInfo::DumpedProps()
{
    return {&m_PropPointInfo, &m_PropFont, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

// Requires no common property: the image is enough to make the object complete.
CWinObjBitmap::CWinObjBitmap(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropBitmap.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

void CWinObjBitmap::Serialize(CArchive& ar)
{
    CWinObjData::Serialize(ar);
    // Has to follow the base call, because loading brings back whatever enabled flag the archive
    // holds. When storing, the flag is cleared only after the property has been written.
    m_PropFill.m_bEnabled = false;
}

std::vector<CWinElementProperty*> CWinObjBitmap::DumpedProps()
{
    return {&m_PropBitmap, &m_PropTouch, &m_PropFill, &m_PropVisible, &m_PropBlink};
}

namespace {
// Every trend made in the program takes the next number.
std::atomic<LONG> g_TrendInstances{0};
}  // namespace

// The atomic increment returns the new value, so numbering starts at 1 and two threads cannot draw
// the same number. Trends made by the factory use up numbers as well. SetDynamicAbility is not
// called, so the constructor offers neither moving nor rotating.
CWinObjTrend::CWinObjTrend(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y), m_nInstance(++g_TrendInstances)
{
    m_PropTrend.MakeRequired();
    m_PropPen.MakeRequired();
    EnableProps({&m_PropFill, &m_PropTouch, &m_PropVisible, &m_PropBlink});
}

std::vector<CWinElementProperty*> CWinObjTrend::DumpedProps()
{
    return {&m_PropTrend, &m_PropFont, &m_PropPen, &m_PropFill, &m_PropTouch, &m_PropVisible};
}

// Fill and blink are not offered, unlike on most other kinds.
CWinObjMeter::CWinObjMeter(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropMeter.MakeRequired();
    m_PropFont.MakeRequired();
    m_PropTouch.Enable();
    m_PropVisible.Enable();
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjMeter::DumpedProps()
{
    return {&m_PropMeter, &m_PropFont, &m_PropTouch, &m_PropVisible};
}

CWinObjButton::CWinObjButton(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropButton.MakeRequired();
    // Required marks the touch property as used, but its Pack recalculates that from the slots: a
    // button with no key operation still packs it as a single 0 byte.
    m_PropTouch.MakeRequired();
    EnableProps({&m_PropFont, &m_PropFill, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

void CWinObjButton::Serialize(CArchive& ar)
{
    CWinObjData::Serialize(ar);
    // Same order as in CWinObjBitmap::Serialize: the pen is withdrawn after the base call, or a
    // loaded flag would offer it again.
    m_PropPen.m_bEnabled = false;
}

std::vector<CWinElementProperty*> CWinObjButton::DumpedProps()
{
    return {&m_PropButton, &m_PropTouch, &m_PropFont, &m_PropFill, &m_PropPen, &m_PropVisible};
}

// Creates `indexes` entries, each starting at -1. The number must not be negative, since the cast
// to size_t would turn it into a huge length.
CLogEntryList::CLogEntryList(int identifier, int indexes)
    : m_Indexes(static_cast<size_t>(indexes), -1), m_nCount(0), m_dwCreated(MillisecondsSinceStart()),
      m_Identifier(identifier)
{
}

// The page buttons are complete button objects held as members. CommonProps does not list them, so
// the base archive and packed forms pass them by.
CWinObjLogCtrl::CWinObjLogCtrl(WORD x, WORD y, EOpCode code)
    : CWinObjData(code, x, y), m_Counters{1, 1, 0}, m_PageButtons{CWinObjButton(0, 0), CWinObjButton(0, 0)}
{
}

// Position and identifier differ: m_LogLists[0] has identifier 2 and one index, m_LogLists[1] has
// identifier 1 and two. Look a list up by the one that is meant.
CWinObjAlarm::CWinObjAlarm(WORD x, WORD y, EOpCode code)
    : CWinObjLogCtrl(x, y, code), m_LogLists{CLogEntryList(2, 1), CLogEntryList(1, 2)}
{
    m_PropAlarm.MakeRequired();
    m_PropFont.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropFill, &m_PropPen, &m_PropVisible, &m_PropBlink});
}

std::vector<CWinElementProperty*> CWinObjAlarm::DumpedProps()
{
    return {&m_PropAlarm, &m_PropFont, &m_PropFill, &m_PropPen, &m_PropTouch, &m_PropVisible};
}

CWinObjBarGraph::CWinObjBarGraph(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropBarGraph.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropFill, &m_PropPen, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjBarGraph::DumpedProps()
{
    return {&m_PropBarGraph, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

// Fill is required and the pen only offered, the reverse emphasis of a line. Both abilities are
// passed, which enables the two move properties and the rotate property.
CWinObjShape::CWinObjShape(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropShape.MakeRequired();
    m_PropFill.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove | eCanRotate);
}

// The origin members go in by reference, so nodes and position change together; shifting only one
// of them would move the figure on the screen.
void CWinObjShape::AdjustLocation() { AdjustNodesLocation(m_PropShape, m_wX, m_wY); }

std::vector<CWinElementProperty*> CWinObjShape::DumpedProps()
{
    return {&m_PropShape, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

// A line requires its pen, and fill is not offered at all.
CWinObjLine::CWinObjLine(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropLine.MakeRequired();
    m_PropPen.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove | eCanRotate);
}

void CWinObjLine::AdjustLocation() { AdjustNodesLocation(m_PropLine, m_wX, m_wY); }

std::vector<CWinElementProperty*> CWinObjLine::DumpedProps()
{
    return {&m_PropLine, &m_PropPen, &m_PropTouch, &m_PropVisible, &m_PropBlink};
}

// Neither fill nor pen is required, so a new rectangle has both offered but not used until they
// are switched on.
CWinObjRect::CWinObjRect(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropRect.MakeRequired();
    EnableProps({&m_PropFill, &m_PropPen, &m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove | eCanRotate);
}

std::vector<CWinElementProperty*> CWinObjRect::DumpedProps()
{
    return {&m_PropRect, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

// Offers the same properties as a rectangle except rotation.
CWinObjEllipse::CWinObjEllipse(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropEllipse.MakeRequired();
    EnableProps({&m_PropFill, &m_PropPen, &m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjEllipse::DumpedProps()
{
    return {&m_PropEllipse, &m_PropFill, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

// Font, fill and pen are not offered, so GetWinProp returns null for them on a new object;
// CWinObjDyn16Bitmap and CWinObjThumbnail make the same choice.
CWinObjDyn2Bitmap::CWinObjDyn2Bitmap(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropDyn2Bitmap.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjDyn2Bitmap::DumpedProps()
{
    return {&m_PropDyn2Bitmap, &m_PropTouch, &m_PropVisible, &m_PropBlink};
}

CWinObjDyn16Bitmap::CWinObjDyn16Bitmap(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropDyn16Bitmap.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjDyn16Bitmap::DumpedProps()
{
    return {&m_PropDyn16Bitmap, &m_PropTouch, &m_PropVisible, &m_PropBlink};
}

CWinObjThumbnail::CWinObjThumbnail(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropThumbnail.MakeRequired();
    EnableProps({&m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjThumbnail::DumpedProps()
{
    return {&m_PropThumbnail, &m_PropTouch, &m_PropVisible, &m_PropBlink};
}

// Offers no common property, not even touch or visibility. The nine are still part of the archive
// and packed forms, so a reader must not skip them for this kind.
CWinObjWebBrowser::CWinObjWebBrowser(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropWebBrowser.MakeRequired();
}

std::vector<CWinElementProperty*> CWinObjWebBrowser::DumpedProps() { return {&m_PropWebBrowser}; }

// The pen is optional here, unlike on a line, and fill is not offered.
CWinObjArc::CWinObjArc(WORD x, WORD y, EOpCode code) : CWinObjData(code, x, y)
{
    m_PropArc.MakeRequired();
    EnableProps({&m_PropPen, &m_PropTouch, &m_PropVisible, &m_PropBlink});
    SetDynamicAbility(eCanMove);
}

std::vector<CWinElementProperty*> CWinObjArc::DumpedProps()
{
    return {&m_PropArc, &m_PropTouch, &m_PropPen, &m_PropVisible, &m_PropBlink};
}

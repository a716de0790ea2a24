// The editing arithmetic of VistrelEditing.h.
#include "VistrelEditing.h"

#include "EditorProfile.h"

#include "DrawScreen.h"
#include "records/KSScreenRec.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

// Does the calculations and object work behind snapping, copying, item grids and drag redraws. A
// copy is built in steps: CopyObject makes an object of the source's kind and fills in its
// properties, and CItemGridTags can then move on the tags it refers to. The positions for such
// copies come separately from ItemGridCells. For a drag, MoveObjectRedraw works out the swept
// area, and RedrawChangedObject weighs the number of overlapping objects against
// OverlapRedrawLimit to choose between a partial and a full redraw.
int SnapCoordinate(int v, int spacing)
{
    const int s = std::max(1, spacing);
    // Adding half a step before the truncating division rounds to the nearest line: with spacing
    // 10, 14 gives 19 / 10 = 1 and so 10, while 15 gives 20 / 10 = 2 and so 20.
    return ((v + s / 2) / s) * s;
}

// Splits the tag into the text before its last run of digits, the run itself and the text after
// it, then puts a counted-on number between the two ends: "P09_A" becomes "P10_A".
CString NextTagName(const CString& tag)
{
    const std::string text = tag.GetString();
    int end = static_cast<int>(text.size());  // one past the number text
    // The cast to unsigned char is needed because isdigit is undefined for negative values, which
    // a plain char above 127 can have.
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(text[end - 1])))
        --end;
    // Reached when the tag has no digit at all; an empty tag also ends here and becomes "_1".
    if (end == 0)
        return tag + "_1";
    int begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1])))
        --begin;
    const std::string digits = text.substr(begin, end - begin);
    // A number too long for an int starts again at 1.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    const long long next = value + 1;
    const int n = (errno == ERANGE || value < 0 || next > INT_MAX) ? 1 : static_cast<int>(next);
    CString number;
    // The old digit count is a minimum width: "007" gives "008", and "99" grows to "100". A run of
    // 2147483647 is one short of overflow, so it restarts as "0000000001".
    number.Format("%0*d", static_cast<int>(digits.size()), n);
    return CString(text.substr(0, begin).c_str()) + number + CString(text.substr(end).c_str());
}

// CopyObject asks this first, so a new copyable kind needs a case here, one in CopyObject and one
// in CopyOwnProperty; missing any of them leaves the kind uncopied or without its own property.
bool IsCopyableKind(COperationObj::EOpCode code)
{
    switch (code) {
    case COperationObj::eWinStaticText:
    case COperationObj::eWinPointInfo:
    case COperationObj::eWinBitmap:
    case COperationObj::eWinTrend:
    case COperationObj::eWinMeter:
    case COperationObj::eWinButton:
    case COperationObj::eWinAlarm:
    case COperationObj::eWinBarGraph:
    case COperationObj::eWinShape:
    case COperationObj::eWinLine:
    case COperationObj::eWinRect:
    case COperationObj::eWinEllipse:
    case COperationObj::eWinDyn2Bitmap:
    case COperationObj::eWinDyn16Bitmap:
    case COperationObj::eWinArc: return true;
    default: return false;
    }
}

namespace {

// Copies one member, named by a member pointer, between two objects. T is deduced from that
// pointer, and dynamic_cast checks both objects against it, so a wrong class gives false instead
// of a bad access.
template <class T, class P>
bool CopyProp(CWinObjData* target, CWinObjData* source, P T::*prop)
{
    auto* t = dynamic_cast<T*>(target);
    auto* s = dynamic_cast<T*>(source);
    if (!t || !s)
        return false;
    t->*prop = s->*prop;
    return true;
}

}  // namespace

bool CopyOwnProperty(CWinObjData* target, CWinObjData* source)
{
    // Kinds are compared before the switch because the switch looks only at the source's code.
    if (!target || !source || target->m_eOpCode != source->m_eOpCode)
        return false;
    switch (source->m_eOpCode) {
    case COperationObj::eWinStaticText: return CopyProp(target, source, &CWinObjStaticText::m_PropStaticText);
    case COperationObj::eWinPointInfo: return CopyProp(target, source, &CWinObjPointInfo::m_PropPointInfo);
    case COperationObj::eWinBitmap: return CopyProp(target, source, &CWinObjBitmap::m_PropBitmap);
    case COperationObj::eWinTrend: return CopyProp(target, source, &CWinObjTrend::m_PropTrend);
    case COperationObj::eWinMeter: return CopyProp(target, source, &CWinObjMeter::m_PropMeter);
    case COperationObj::eWinButton: return CopyProp(target, source, &CWinObjButton::m_PropButton);
    case COperationObj::eWinAlarm: return CopyProp(target, source, &CWinObjAlarm::m_PropAlarm);
    case COperationObj::eWinBarGraph: return CopyProp(target, source, &CWinObjBarGraph::m_PropBarGraph);
    case COperationObj::eWinShape: return CopyProp(target, source, &CWinObjShape::m_PropShape);
    case COperationObj::eWinLine: return CopyProp(target, source, &CWinObjLine::m_PropLine);
    case COperationObj::eWinRect: return CopyProp(target, source, &CWinObjRect::m_PropRect);
    case COperationObj::eWinEllipse: return CopyProp(target, source, &CWinObjEllipse::m_PropEllipse);
    case COperationObj::eWinDyn2Bitmap: return CopyProp(target, source, &CWinObjDyn2Bitmap::m_PropDyn2Bitmap);
    case COperationObj::eWinDyn16Bitmap: return CopyProp(target, source, &CWinObjDyn16Bitmap::m_PropDyn16Bitmap);
    case COperationObj::eWinArc: return CopyProp(target, source, &CWinObjArc::m_PropArc);
    default: return false;
    }
}

// Returns a newly allocated object that the caller owns, or null for a null source or a kind that
// is not copied.
CWinObjData* CopyObject(CWinObjData* source, WORD x, WORD y)
{
    if (!source || !IsCopyableKind(source->m_eOpCode))
        return nullptr;
    CWinObjData* copy = nullptr;
    switch (source->m_eOpCode) {
    case COperationObj::eWinStaticText: copy = new CWinObjStaticText(x, y); break;
    case COperationObj::eWinPointInfo: copy = new CWinObjPointInfo(x, y); break;
    case COperationObj::eWinBitmap: copy = new CWinObjBitmap(x, y); break;
    case COperationObj::eWinTrend: copy = new CWinObjTrend(x, y); break;
    case COperationObj::eWinMeter: copy = new CWinObjMeter(x, y); break;
    case COperationObj::eWinButton: copy = new CWinObjButton(x, y); break;
    case COperationObj::eWinAlarm: copy = new CWinObjAlarm(x, y); break;
    case COperationObj::eWinBarGraph: copy = new CWinObjBarGraph(x, y); break;
    case COperationObj::eWinShape: copy = new CWinObjShape(x, y); break;
    case COperationObj::eWinLine: copy = new CWinObjLine(x, y); break;
    case COperationObj::eWinRect: copy = new CWinObjRect(x, y); break;
    case COperationObj::eWinEllipse: copy = new CWinObjEllipse(x, y); break;
    case COperationObj::eWinDyn2Bitmap: copy = new CWinObjDyn2Bitmap(x, y); break;
    case COperationObj::eWinDyn16Bitmap: copy = new CWinObjDyn16Bitmap(x, y); break;
    case COperationObj::eWinArc: copy = new CWinObjArc(x, y); break;
    default: return nullptr;
    }
    // The constructor has only been given the position; the property of this kind and then the
    // common properties are filled in from the source.
    CopyOwnProperty(copy, source);
    copy->CopyAllProps(source);
    return copy;
}

// The result points into the object, so it is valid only as long as the object lives. A null
// object passes through the casts and gives null.
CWinPropNodes* NodesOf(CWinObjData* object)
{
    if (auto* shape = dynamic_cast<CWinObjShape*>(object))
        return &shape->m_PropShape;
    if (auto* line = dynamic_cast<CWinObjLine*>(object))
        return &line->m_PropLine;
    return nullptr;
}

int TextOffset(CWinObjData* object)
{
    if (!object)
        return 0;
    switch (object->m_eOpCode) {
    case COperationObj::eWinStaticText:
    case COperationObj::eWinPointInfo:
    case COperationObj::eWinAlarm: return static_cast<int>(object->m_PropFont.m_nHeight);
    default: return 0;
    }
}

// The order is fixed: entry i names the profile value for next[i], and the enum in
// CItemGridTags::Rename indexes the same array. Reordering one without the others would attach a
// switch to the wrong property.
const char* const SItemGridSettings::kKeys[8] = {"ItemGridGeneral", "ItemGridTouch", "ItemGridFill",
                                                 "ItemGridVisible", "ItemGridBlink", "ItemGridMoveX",
                                                 "ItemGridMoveY",   "ItemGridRotate"};

// Values absent from the profile fall back to a spacing of 10, a 5 by 5 grid and every tag switch
// on, the same as the struct's initial values.
void SItemGridSettings::Read(const CEditorProfile& profile)
{
    spacing = static_cast<int>(profile.GetInt("ItemGrid", "ItemGridSpacing", 10));
    rows = static_cast<int>(profile.GetInt("ItemGrid", "ItemGridRows", 5));
    cols = static_cast<int>(profile.GetInt("ItemGrid", "ItemGridCols", 5));
    for (size_t i = 0; i < next.size(); ++i)
        next[i] = profile.GetInt("ItemGrid", kKeys[i], 1) != 0;
}

void SItemGridSettings::Write(const CEditorProfile& profile) const
{
    profile.WriteInt("ItemGrid", "ItemGridSpacing", static_cast<DWORD>(spacing));
    profile.WriteInt("ItemGrid", "ItemGridRows", static_cast<DWORD>(rows));
    profile.WriteInt("ItemGrid", "ItemGridCols", static_cast<DWORD>(cols));
    for (size_t i = 0; i < next.size(); ++i)
        profile.WriteInt("ItemGrid", kKeys[i], next[i] ? 1 : 0);
}

// Walks the grid with a running x and y, so a grid of rows x cols gives one position fewer than
// its cells. With outer width 54 and spacing 10 the column step is 50: from x 100 the first row
// lists 150, 200 and so on.
std::vector<POINT> ItemGridCells(int x0, int y0, int outerWidth, int outerHeight, const SItemGridSettings& settings,
                                 int snapSpacing)
{
    std::vector<POINT> cells;
    const int colStep = outerWidth + settings.spacing - 14;
    const int rowStep = outerHeight + settings.spacing - 14;
    int x = x0, y = y0;
    for (int row = 0; row < settings.rows; ++row) {
        for (int col = 0; col < settings.cols; ++col) {
            // The source already stands in this cell. Skipping before the step leaves x at x0, so
            // the next column is exactly one step away.
            if (row == 0 && col == 0)
                continue;
            x += colStep;
            if (snapSpacing > 0) {
                // The snapped value is carried on, so the next step starts from the snapped cell:
                // from 100 with step 53 and snap 10, x goes to 153, snapped to 150, then to 203,
                // snapped to 200.
                x = SnapCoordinate(x, snapSpacing);
                y = SnapCoordinate(y, snapSpacing);
            }
            cells.push_back(POINT{x, y});
        }
        y += rowStep;
        // Set one step to the left because each listed cell steps before it is stored; the first
        // cell of the next row then lands on x0 again.
        x = x0 - colStep;
    }
    return cells;
}

// Gives one reference of the copy its tag and remembers it for the next copy. With the switch on,
// a source tag "T01" gives "T02" to the first copy and "T03" to the second; with it off, each copy
// gets "T01".
void CItemGridTags::Next(int slot, int sw, const CString& sourceTag, CString& target)
{
    CString& running = m_Running[static_cast<size_t>(slot)];
    // An empty running tag means this reference has not been met yet, so it is seeded from the
    // source. Later copies count on from the stored tag, not from the source.
    if (running.IsEmpty())
        running = sourceTag;
    if (m_Settings.next[static_cast<size_t>(sw)])
        running = NextTagName(running);
    target = running;
}

// Expects two non-null objects, with the copy already holding the source's properties: whether a
// property is used is asked of the copy, while the starting tags are read from the source. Copies
// must be passed in the order in which their tags should count.
void CItemGridTags::Rename(CWinObjData* copy, CWinObjData* source)
{
    // These values index SItemGridSettings::next and must keep its order.
    enum { General, Touch, Fill, Visible, Blink, MoveX, MoveY, Rotate };
    if (auto* info = dynamic_cast<CWinObjPointInfo*>(copy))
        if (auto* from = dynamic_cast<CWinObjPointInfo*>(source))
            Next(0, General, from->m_PropPointInfo.m_strPointTag, info->m_PropPointInfo.m_strPointTag);
    if (copy->IsUsedTouch()) {
        for (int slot = 0; slot < CWinPropTouch::kSlots; ++slot) {
            CFunctionKey* mine = copy->m_PropTouch.m_TouchItems[slot].m_pKeyOperation;
            CFunctionKey* theirs = source->m_PropTouch.m_TouchItems[slot].m_pKeyOperation;
            // Both sides need a filled slot with a key operation, since the tag is read from one
            // and written to the other.
            if (!copy->m_PropTouch.IsSlotFilled(slot) || !source->m_PropTouch.IsSlotFilled(slot) || !mine || !theirs)
                continue;
            const int code = static_cast<int>(mine->m_eOpCode);
            // Lets through the operation codes 3 to 7 and 15; code 8, for instance, is skipped and
            // its tag stays as copied.
            if (code < 3 || (code > 7 && code != 15))
                continue;
            CString from, to;
            source->m_PropTouch.GetPointTag(&from, slot);
            Next(1 + slot, Touch, from, to);
            copy->m_PropTouch.SetPointTag(&to, slot);
        }
    }
    // A fill that is not dynamic keeps its tag and does not move the running one on.
    if (copy->IsUsedFill() && copy->m_PropFill.m_bDynamic)
        Next(6, Fill, source->m_PropFill.m_strPointTag, copy->m_PropFill.m_strPointTag);
    const struct {
        bool used;
        int sw;
        CString* target;
        const CString* from;
    } refs[] = {
        {copy->IsUsedVisible(), Visible, &copy->m_PropVisible.m_strPointTag, &source->m_PropVisible.m_strPointTag},
        {copy->IsUsedBlink(), Blink, &copy->m_PropBlink.m_strPointTag, &source->m_PropBlink.m_strPointTag},
        {copy->IsUsedMove_X(), MoveX, &copy->m_PropMove_X.m_strPointTag, &source->m_PropMove_X.m_strPointTag},
        {copy->IsUsedMove_Y(), MoveY, &copy->m_PropMove_Y.m_strPointTag, &source->m_PropMove_Y.m_strPointTag},
        {copy->IsUsedRotate(), Rotate, &copy->m_PropRotate.m_strPointTag, &source->m_PropRotate.m_strPointTag},
    };
    for (size_t i = 0; i < std::size(refs); ++i)
        if (refs[i].used)
            Next(7 + static_cast<int>(i), refs[i].sw, *refs[i].from, *refs[i].target);
}

namespace {

// One object drawn costs about as much as this many frames compared in the
// renderer's overlap scan, which walks the whole list through a type check for
// every object it adds; on the benchmark's mixed screen it is nearer 500, the
// lower figure keeps a drag step below one full redraw with room to spare.
constexpr size_t kComparesPerDraw = 250;

// Frames that only share an edge do not meet: one ending at x 10 and one starting at x 10 have an
// empty intersection.
bool FramesMeet(const CRect& a, const CRect& b)
{
    CRect overlap;
    return overlap.IntersectRect(&a, &b) && !overlap.IsRectEmpty();
}

}  // namespace

size_t OverlapRedrawLimit(size_t objects)
{
    // A partial redraw of k objects draws k and compares (k + 1) x objects frames;
    // the full redraw draws every object once.
    const size_t n = objects, c = kComparesPerDraw;
    // Solves k + (k + 1) x n / c <= n for k, rounded down. With 50 objects, 50 x 249 / 300 gives
    // 41: 41 draws and 42 x 50 / 250 = 8.4 draws' worth of compares stay just under 50. No objects
    // give 0.
    return n * (c - 1) / (c + n);
}

// The result is exact up to the limit; above it, it only tells that the limit was passed, so
// compare it and do not use it as a count.
size_t CountOverlapSet(CKSScreenRec* screen, const CRect& frame, size_t limit)
{
    if (!screen)
        return 0;
    // The frames are gathered once, so the repeated scans below need neither the list walk nor the
    // type check.
    std::vector<CRect> frames;
    frames.reserve(static_cast<size_t>(screen->m_Objects.GetCount()));
    for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
        if (auto* object = dynamic_cast<CWinObjData*>(screen->m_Objects.GetNext(pos)))
            frames.push_back(object->m_Rect);
    std::vector<char> taken(frames.size(), 0);
    std::vector<size_t> pending;
    for (size_t i = 0; i < frames.size(); ++i)
        if (FramesMeet(frames[i], frame)) {
            // Marked when queued, not when processed, so a frame that meets several others is
            // counted once.
            taken[i] = 1;
            pending.push_back(i);
        }
    // Breadth first through the frames that meet those already taken; a set past
    // the limit is answered as soon as it is known to be.
    size_t count = pending.size();
    while (!pending.empty() && count <= limit) {
        // The latest found frame is taken first; the order does not change the size of a completed
        // set.
        const CRect from = frames[pending.back()];
        pending.pop_back();
        for (size_t i = 0; i < frames.size() && count <= limit; ++i)
            if (!taken[i] && FramesMeet(frames[i], from)) {
                taken[i] = 1;
                pending.push_back(i);
                ++count;
            }
    }
    return count;
}

// A null screen counts no objects against a limit of 0 and so takes the partial path.
EDragRedraw RedrawChangedObject(CDrawScreen& draw, CKSScreenRec* screen, CWinObjData* object, const CRect& area,
                                std::initializer_list<CRect> backgrounds)
{
    const size_t objects = screen ? static_cast<size_t>(screen->m_Objects.GetCount()) : 0;
    const size_t limit = OverlapRedrawLimit(objects);
    if (CountOverlapSet(screen, area, limit) > limit) {
        // Overlaps chain across the screen: one full redraw, the object on top.
        draw.DrawSelected(screen, object, true);
        return EDragRedraw::Full;
    }
    // Backgrounds go first, as they would paint over the objects drawn by DrawSelected.
    for (const CRect& r : backgrounds)
        draw.RedrawBackground(r);
    // The renderer takes the objects to redraw from the object's frame; drawing
    // the object records its new frame again.
    const CRect frame = object->m_Rect;
    object->m_Rect = area;
    draw.DrawSelected(screen, object, false);
    // An object that is not drawn (hidden) records no frame: it keeps its own.
    if (object->m_Rect.EqualRect(&area))
        object->m_Rect = frame;
    return EDragRedraw::Overlapping;
}

EDragRedraw MoveObjectRedraw(CDrawScreen& draw, CKSScreenRec* screen, CWinObjData* object, WORD x, WORD y)
{
    // The old frame and position must be read before they change: the new frame is the old one
    // shifted by the difference, so a move from x 100 to 60 shifts it by -40.
    const CRect old = object->m_Rect;
    CRect moved(old);
    moved.OffsetRect(x - object->m_wX, y - object->m_wY);
    object->m_wX = x;
    object->m_wY = y;
    // Both places: the objects beside the new frame lose the pixels its
    // background covers, as those beside the old one do.
    CRect swept;
    // The union is the rectangle around both frames, so on a long diagonal step objects lying
    // between them are taken in as well.
    swept.UnionRect(&old, &moved);
    return RedrawChangedObject(draw, screen, object, swept, {old, moved});
}

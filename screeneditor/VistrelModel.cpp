// The geometry, status texts and summary rows of VistrelModel.h.
#include "VistrelModel.h"

#include "DrawScreen.h"
#include "VistrelStrings.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/WinObjData.h"

#include <map>

// Turns a screen's type, size and operation list into the grid, status texts and summary rows an
// editor window shows. The display check and the geometry belong together: a custom size that is
// zero or negative passes the check because the geometry replaces it with the defaults. Row
// building takes one pass over the list, choosing each text by opcode through the small lookup
// functions, with a fallback for opcodes they don't know. The functions keep no state between
// calls except constant tables, so results depend on the arguments and the string resources.
void ApplyVistrelGeometry(SPanelInfo& info, EScreenType type, int displayWidth, int displayHeight)
{
    // The fixed screens use cells of 16 pixels: 400 - 80 = 320 pixels across 20 columns, 260 - 20
    // = 240 down 15 rows. A type with no case leaves info as the caller passed it.
    switch (type) {
    case EScreenType::eGraphic320:
    case EScreenType::eGraphic320B:
        info.m_nColumns = 20;
        info.m_nRows = 15;
        info.m_rcDisplay = RECT{80, 20, 400, 260};
        break;
    case EScreenType::eGraphic640:
        info.m_nColumns = 40;
        info.m_nRows = 30;
        info.m_rcDisplay = RECT{80, 20, 720, 500};
        break;
    case EScreenType::eGraphicCustom:
        // A record without a display size shows what the renderer draws for it.
        if (displayWidth <= 0 || displayHeight <= 0) {
            displayWidth = kDefaultCustomWidth;
            displayHeight = kDefaultCustomHeight;
        }
        // Integer division drops a partial cell at the right or bottom edge, while the display
        // rectangle keeps the full pixel size.
        info.m_nColumns = displayWidth / kCellSize;
        info.m_nRows = displayHeight / kCellSize;
        info.m_rcDisplay = RECT{0, 0, displayWidth, displayHeight};
        break;
    default:
        break;
    }
}

// Returns true when the size can be drawn or doesn't matter for this type; problem is written only
// when the result is false. The 64-bit parameters let a size be tested before it is narrowed to
// the int that ApplyVistrelGeometry takes.
bool CheckGraphicDisplay(EScreenType type, long long width, long long height, CString& problem)
{
    if (type != EScreenType::eGraphicCustom || width <= 0 || height <= 0 ||
        CDrawScreen::IsDrawableDisplay(width, height))
        return true;
    problem.Format("The display of %lld x %lld pixels cannot be drawn: the largest is %d x %d pixels.", width, height,
                   kMaxDisplaySide, kMaxDisplaySide);
    return false;
}

const char* VistrelTypeName(LONG opcode)
{
    switch (opcode) {
    case COperationObj::eWinStaticText: return "Static Text";
    case COperationObj::eWinPointInfo: return "Point Info";
    case COperationObj::eWinBitmap: return "Bitmap";
    case COperationObj::eWinTrend: return "Trend";
    case COperationObj::eWinMeter: return "Meter";
    case COperationObj::eWinButton: return "Button";
    case COperationObj::eWinAlarm: return "LogObject";
    case COperationObj::eWinBarGraph: return "Bar Graph";
    case COperationObj::eWinShape: return "Shape";
    case COperationObj::eWinLine: return "Line";
    case COperationObj::eWinRect: return "Rectangle";
    case COperationObj::eWinEllipse: return "Ellipse";
    case COperationObj::eWinDyn2Bitmap: return "Dyn2Bitmap";
    case COperationObj::eWinDyn16Bitmap: return "Dyn16Bitmap";
    case COperationObj::eWinThumbnail: return "Thumbnail";
    case COperationObj::eWinWebBrowser: return "Web Browser";
    case COperationObj::eWinArc: return "Arc";
    default: return "????";
    }
}

// With nothing to describe the result is blanks, not an empty string. A rectangle at 16, 32 gives
// " Rectangle(16,32) ".
CString DescribeObject(const CGDIObjData* object)
{
    if (!object)
        return "       ";
    CString text;
    text.Format(" %s(%d,%d) ", VistrelTypeName(object->m_eOpCode), object->m_wX, object->m_wY);
    return text;
}

// Returns the first of exactly two static entries, so the caller must know the count and must not
// free them. A tab other than Display gets the key columns.
const SSummaryColumn* SummaryColumns(ESummaryTab tab)
{
    static const SSummaryColumn display[2] = {{18011, 70}, {18012, 180}};
    static const SSummaryColumn keys[2] = {{18013, 50}, {18014, 130}};
    return tab == ESummaryTab::Display ? display : keys;
}

namespace {

// The marker texts of the kinds the summary names; static text and point
// information show their own text.
const char* KindMarker(LONG opcode)
{
    // The keys are bare opcode numbers, so they must be kept in step with EOpCode by hand. A kind
    // added here also starts to count in IsListedKind and so shifts the item values of later
    // display rows.
    static const std::map<LONG, const char*> markers = {
        {19, "[BITMAP]"},    {20, "[TREND]"},       {21, "[METER]"},        {22, "[BUTTON]"},
        {23, "[LOGOBJECT]"}, {24, "[BARGRAPH]"},    {25, "[SHAPE]"},        {26, "[LINE]"},
        {27, "[RECT]"},      {28, "[ELLIPSE]"},     {32, "[EVENTLOG]"},     {40, "[DYN2BITMAP]"},
        {41, "[DYN16BITMAP]"}, {42, "[THUMBNAIL]"}, {43, "[WEBBROWSER]"},   {44, "[ARC]"},
    };
    const auto it = markers.find(opcode);
    return it == markers.end() ? nullptr : it->second;
}

bool IsListedKind(LONG opcode)
{
    return opcode == COperationObj::eWinStaticText || opcode == COperationObj::eWinPointInfo || KindMarker(opcode);
}

CString PointInfoText(const CWinObjPointInfo& info, const CString& position)
{
    const CWinPropPointInfo& prop = info.m_PropPointInfo;
    const UINT ids[] = {32793, 32794, 32795};
    // The display kind indexes ids, so it is checked first; outside 0 to 2 the row shows the
    // position instead.
    if (prop.m_nDisplayKind < 0 || prop.m_nDisplayKind > 2)
        return position;
    CString text;
    // The resource text is itself the format string: a placeholder in it must match the one string
    // pointer passed here.
    text.Format(VistrelString(ids[prop.m_nDisplayKind]), prop.m_strPointTag.GetString());
    return text;
}

// A row shows the beginning of a static text: its column holds a few dozen
// characters, and a list row measures all it is given, a text of megabytes too.
constexpr int kRowTextLength = 256;

CString RowText(CGDIObjData& object, const CString& position)
{
    if (const char* marker = KindMarker(object.m_eOpCode))
        return marker;
    if (object.m_eOpCode == COperationObj::eWinStaticText)
        if (auto* text = dynamic_cast<CWinObjStaticText*>(&object))
            return text->m_PropStaticText.m_strText.Left(kRowTextLength);
    if (object.m_eOpCode == COperationObj::eWinPointInfo)
        if (auto* info = dynamic_cast<CWinObjPointInfo*>(&object))
            return PointInfoText(*info, position);
    // Reached by kinds without a marker or text of their own, and by objects whose class doesn't
    // match their opcode.
    return position;
}

UINT TaskText(LONG opcode)
{
    switch (opcode) {
    case COperationObj::eDriveOut:
    case COperationObj::eDriveKnownPoint: return 18004;
    case COperationObj::eDriveValue: return 18008;
    case COperationObj::eIncrement: return 18005;
    case COperationObj::eDecrement: return 18006;
    case COperationObj::eToggle: return 18007;
    case COperationObj::eGotoScreen: return 18003;
    case COperationObj::eDisabled: return 18016;
    case COperationObj::eRunScript: return 32799;
    // The same text that FunctionKeySummaryRows gives a key without an operation.
    default: return 18021;
    }
}

}  // namespace

std::vector<SSummaryRow> DisplaySummaryRows(const COperationList& list)
{
    std::vector<SSummaryRow> rows;
    DWORD index = 0;
    bool counted = false;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* object = dynamic_cast<CGDIObjData*>(list.GetNext(pos));
        if (!object)
            continue;
        SSummaryRow row;
        row.position.Format("(%d, %d)", object->m_wX, object->m_wY);
        // The position must be formatted before this call, which may return it as the text.
        row.text = RowText(*object, row.position);
        if (IsListedKind(object->m_eOpCode)) {
            // The first listed object gets 0 and each later one adds 1; an unlisted object repeats
            // the current value. Listed, unlisted, listed gives 0, 0, 1, so item values are not
            // row numbers and may repeat.
            index += counted ? 1 : 0;
            counted = true;
        }
        row.itemValue = index;
        row.object = object;
        rows.push_back(row);
    }
    return rows;
}

std::vector<SSummaryRow> FunctionKeySummaryRows(const COperationList& list, const SPanelInfo& info)
{
    const int keys = static_cast<int>(info.m_arrKeyRects.GetSize());
    // Each key rectangle gets a row up front, so keys without an operation still appear and the
    // row index equals the zero-based key: row 0 is F1.
    std::vector<SSummaryRow> rows(static_cast<size_t>(keys));
    for (int key = 0; key < keys; ++key) {
        rows[key].position.Format("F%d", key + 1);
        rows[key].text = VistrelString(18021);
        rows[key].itemValue = static_cast<DWORD>(key);
    }
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* operation = dynamic_cast<CFunctionKey*>(list.GetNext(pos));
        const int key = operation ? static_cast<int>(operation->m_eKey) : -1;
        // Drops entries that are not function keys and keys the panel has no rectangle for, which
        // would index past the rows.
        if (key < 0 || key >= keys)
            continue;
        // When two operations name the same key, the later one in the list replaces both the text
        // and the object.
        rows[key].text = VistrelString(TaskText(operation->m_eOpCode));
        rows[key].object = operation;
    }
    return rows;
}

// The text-screen logic of PlainvaleModel.h and the plug-in's strings.
#include "PlainvaleModel.h"

#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <map>

// Maps the LCD control's item numbers to objects in a screen's list and turns those objects into
// summary rows and printout lines. An item number is not stored with its object: it is the first
// number of the kind plus the object's rank within that kind, counted afresh at each lookup, so
// removing an object renumbers the later ones of its kind. Moving, nudging and deleting by number
// find their object this way, while deleting by row counts positioned objects of every kind
// together. Rows and print sections walk the list in order and share the helpers that read a key's
// point, values and reference. Fixed wording comes from one string table, where an unknown id
// gives an empty string.
CString PlainvaleString(UINT id)
{
    // Built once, on the first call. Some entries are printf formats, so whoever formats with them
    // must pass matching arguments: 18015 takes an integer, 32793 to 32795 take a string.
    static const std::map<UINT, const char*> table = {
        {18003, "Display another screen"}, {18004, "Drive out"}, {18005, "Increment drive out"},
        {18006, "Decrement drive out"}, {18007, "Toggle drive out"}, {18008, "Drive value to point"},
        {18009, "Display"}, {18010, "Function Keys"}, {18011, "Position"}, {18012, "Text"}, {18013, "FKey"},
        {18014, "Task"}, {18015, "F%d Key Assignment"}, {18016, "Disabled"}, {18021, "Unassigned"},
        {18024, "Toolbar for %s"}, {18028, "Details"}, {32785, "Screen Security Properties"},
        {32786, "Point Data Properties"}, {32790, "Text Property"}, {32793, "[%s.Value]"},
        {32794, "[%s.Message]"}, {32795, "[%s.Tag]"},
        {32796, "For help, press F1. For context menu, right click on screen item."},
        {32797, "For help, press F1. For context menu, right click on function key."}, {32799, "Run Script"},
        {32804, "[Touch] "}, {33003, "[Box]"}, {33004, "[Bargraph]"}, {33005, "[Static Image]"},
        {33006, "[Dynamic Image]"}, {61289, "Static Image Properties"}, {61290, "Dynamic Image Properties"},
        {61291, "Box Properties"}, {61292, "Bargraph Properties"}, {61293, "Position of Point"},
        {61294, "Screen Event Property"}, {61295, "Are you sure you want to delete this?"}, {61296, "Delete"},
        {61299, "Process Recipe"}, {61302, "Continuous Drive Out"},
        // Commands: the tooltip is the part after the line break.
        {32780, "Add a point display item\nAdd Point"}, {32781, "Add a fixed text item\nAdd Text"},
        {32784, "Screen security and drive-out time-out\nSecurity"}, {32803, "Add a touch region\nTouch"},
        {33500, "Show or hide the summary\nSummary"}, {33000, "Add a static image\nImage"},
        {33001, "Add a dynamic image\nDynamic Images"}, {33002, "Snap to grid on or off\nSnap"},
        {35000, "Draw a box\nRectangle"}, {50000, "Draw a bar graph\nBargraph"},
        {50001, "Screen event scripts\nEvents"}, {32806, "Print the page\nPrint"},
        {32807, "Preview the page print\nPrint Preview"}, {32808, "Align the group's left edges\nLeft align"},
        {32809, "Align the group's right edges\nRight align"}, {32810, "Align the group's top edges\nTop align"},
        {32811, "Align the group's bottom edges\nBottom align"}, {32812, "Match the group's heights\nVertical match"},
        {32813, "Match the group's widths\nHorizontal match"}, {32814, "Spread the group evenly\nExpand"},
        {32815, "Centre the group across\nWidth center"}, {32816, "Centre the group down\nHeight center"},
        {32789, "&Properties"}, {32791, "Delete Item"}, {32792, "Unassign Key"}, {59392, "Toolbar"},
    };
    auto it = table.find(id);
    return it == table.end() ? CString() : CString(it->second);
}

namespace plainvale {

// Searches the range starts from the highest down, so the first one not above the number wins:
// 21003 fails against 24000, 23000 and 22000, then matches 21000 and is a static image. The last
// kind has no upper end, so 24000 and everything above it is a bar graph.
EItemKind KindOfItem(int item)
{
    // Negative numbers stand for no item, for example the -1 of a cleared selection.
    if (item < 0)
        return KindNone;
    for (int kind = kKindCount - 1; kind >= 0; --kind)
        if (item >= kFirstItem[kind])
            return static_cast<EItemKind>(kind);
    return KindNone;
}

// Decides by dynamic type, so derived classes such as the extended text and tag items count as
// their base. A null pointer fails every cast and gives KindNone, which ItemOfObject then turns
// into -1.
EItemKind KindOfObject(const COperationObj* object)
{
    // Texts and tags share one number range and are counted together: a text, a tag and a text in
    // list order are items 0, 1 and 2.
    if (dynamic_cast<const CTextObjData*>(object) || dynamic_cast<const CTagObjData*>(object))
        return KindTextTag;
    if (dynamic_cast<const CTouchObjData*>(object))
        return KindRegion;
    if (dynamic_cast<const CStaticBitmapObjData*>(object))
        return KindStaticImage;
    if (dynamic_cast<const CDynamicBitmapObjData*>(object))
        return KindDynamicImage;
    if (dynamic_cast<const CBoxShapeObjData*>(object))
        return KindBox;
    if (dynamic_cast<const CGraphShapeObjData*>(object))
        return KindGraph;
    return KindNone;
}

namespace {

// The list position of an item number's object, or null.
POSITION PositionOfItem(const COperationList& list, int item)
{
    const EItemKind kind = KindOfItem(item);
    if (kind == KindNone)
        return nullptr;
    // The index starts at -1 and is raised before the comparison, so the first object of the kind
    // has rank 0. Item 20001 gives wanted = 1 and so the second touch region of the list.
    int index = -1;
    const int wanted = item - kFirstItem[kind];
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following entry, so the entry's own position has to be kept
        // beforehand to be returned.
        const POSITION here = pos;
        COperationObj* object = list.GetNext(pos);
        if (!dynamic_cast<CGDIObjData*>(object) || KindOfObject(object) != kind)
            continue;
        if (++index == wanted)
            return here;
    }
    return nullptr;
}

}  // namespace

// The pointer stays owned by the list and is good only until the object is removed. A number past
// the last object of its kind gives null, so callers have to test the result.
CGDIObjData* ObjectOfItem(const COperationList& list, int item)
{
    POSITION pos = PositionOfItem(list, item);
    return pos ? dynamic_cast<CGDIObjData*>(list.GetAt(pos)) : nullptr;
}

// The inverse of ObjectOfItem. It compares addresses, not contents, so two texts with equal
// wording and place still get different numbers; an object that is not in the list gives -1.
int ItemOfObject(const COperationList& list, const COperationObj* object)
{
    const EItemKind kind = KindOfObject(object);
    if (kind == KindNone)
        return -1;
    int index = -1;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        COperationObj* here = list.GetNext(pos);
        if (KindOfObject(here) != kind)
            continue;
        ++index;
        if (here == object)
            return kFirstItem[kind] + index;
    }
    return -1;
}

bool CheckPosition(const SPanelInfo& info, EItemKind kind, int x1, int y1, int x2, int y2)
{
    // The far limits are exclusive: with a width of 240, x may be 0 to 239.
    const auto inside = [](int x, int y, int w, int h) { return x >= 0 && x < w && y >= 0 && y < h; };
    const int type = static_cast<int>(info.m_eType);
    // On these types only texts and tags are held to the limits, measured in the panel's columns
    // and rows. Other kinds pass with any coordinates.
    if (type >= 0 && type <= 3)
        return kind != KindTextTag || inside(x1, y1, info.m_nColumns, info.m_nRows);
    int w = 0, h = 0;
    switch (type) {
    case 4: w = 240; h = 64; break;
    case 5: w = 240; h = 128; break;
    case 9: w = 320; h = 240; break;
    // Types without a size here accept every position, so a caller that needs a bound of its own
    // must apply it first, as NudgeItem does.
    default: return true;
    }
    // Touch regions on type 4 are not held to the 240 by 64 dots; neither of their corners is
    // tested.
    if (kind == KindRegion && type == 4)
        return true;
    if (!inside(x1, y1, w, h))
        return false;
    // Kinds without a far corner ignore x2 and y2, so callers may pass 0 for them.
    return !HasFarCorner(kind) || inside(x2, y2, w, h);
}

// Stores the place as given, without asking CheckPosition; the coordinates are narrowed to 16
// bits. A caller that works out a new place itself should use NudgeItem, which checks the range
// and the panel first.
bool MoveItem(const COperationList& list, int item, int x, int y, int right, int bottom)
{
    CGDIObjData* object = ObjectOfItem(list, item);
    if (!object)
        return false;
    if (auto* rect = dynamic_cast<CRectObjData*>(object)) {
        // Keeps the size of the rectangle. With left 10 and right 50, a move to x = 15 gives right
        // = 50 + (15 - 10) = 55. This must come before the new x and y are stored below, or the
        // offset would be 0 and the far corner would stay behind.
        if (right == -1 && bottom == -1) {
            right = rect->m_wRight + (x - rect->m_wX);
            bottom = rect->m_wBottom + (y - rect->m_wY);
        }
        rect->m_wRight = static_cast<WORD>(right);
        rect->m_wBottom = static_cast<WORD>(bottom);
    }
    object->m_wX = static_cast<WORD>(x);
    object->m_wY = static_cast<WORD>(y);
    return true;
}

// Works out the whole new place first and stores it only after both tests pass, so a refused step
// leaves the object untouched and the caller can skip its refresh.
bool NudgeItem(const COperationList& list, const SPanelInfo& info, int item, int dx, int dy)
{
    CGDIObjData* object = ObjectOfItem(list, item);
    if (!object)
        return false;
    const EItemKind kind = KindOfItem(item);
    const int x = object->m_wX + dx, y = object->m_wY + dy;
    auto* rect = dynamic_cast<CRectObjData*>(object);
    // Items without a rectangle get 0 for the far corner, which passes the range test and is
    // ignored by CheckPosition for their kinds.
    const int right = rect ? rect->m_wRight + dx : 0, bottom = rect ? rect->m_wBottom + dy : 0;
    // A place off the 16-bit range never reaches a panel, whatever the panel type allows.
    if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF || right < 0 || bottom < 0 || right > 0xFFFF || bottom > 0xFFFF)
        return false;
    if (!CheckPosition(info, kind, x, y, right, bottom))
        return false;
    object->m_wX = static_cast<WORD>(x);
    object->m_wY = static_cast<WORD>(y);
    if (rect) {
        rect->m_wRight = static_cast<WORD>(right);
        rect->m_wBottom = static_cast<WORD>(bottom);
    }
    return true;
}

// After a successful delete, pointers to the object are invalid and the numbers of later items of
// the same kind drop by one. With texts 0, 1 and 2, deleting 1 makes the former 2 the new 1.
bool DeleteItem(COperationList& list, int item)
{
    POSITION pos = PositionOfItem(list, item);
    if (!pos)
        return false;
    list.RemoveAt(pos);  // the list deletes what it drops
    return true;
}

// The index counts positioned objects of all kinds in list order, the same count that DisplayRows
// uses for its rows, so a row number can be passed directly. It is not an item number.
bool DeleteObjectAt(COperationList& list, int index, const COperationObj* selected)
{
    int n = -1;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        COperationObj* object = list.GetNext(pos);
        // The count goes up only for positioned objects, because the second test is not evaluated
        // when the cast fails. Keys and scripts in the list therefore do not shift the index.
        if (!dynamic_cast<CGDIObjData*>(object) || ++n != index)
            continue;
        // Compared before the removal, since the object no longer exists afterwards.
        const bool wasSelected = object == selected;
        list.RemoveAt(here);  // the list deletes what it drops
        return wasSelected;
    }
    return true;
}

// The same character means different symbols on different panels: 227 is Epsilon on types 0 to 3
// but Pi on type 4. Other types have no table and give the Unknown name. The parameter is unsigned
// so that codes from 128 up match the keys and do not turn negative.
CString SymbolName(EScreenType type, unsigned char character)
{
    static const std::map<int, const char*> small = {
        {126, "Right Arrow"}, {127, "Left Arrow"}, {224, "Alpha"}, {226, "Beta"}, {227, "Epsilon"},
        {229, "Sigma"}, {230, "Rho"}, {232, "Square Root"}, {234, "Iota"}, {242, "Theta"},
        {243, "Infinity"}, {244, "Ohms"}, {246, "Summation"}, {247, "Pi"}};
    static const std::map<int, const char*> large = {
        {3, "Heart"}, {4, "Diamond"}, {5, "Club"}, {6, "Spade"}, {24, "Up Arrow"}, {25, "Down Arrow"},
        {26, "Right Arrow"}, {27, "Left Arrow"}, {29, "Left/Right Arrow"}, {127, "U/C Delta"}, {224, "Alpha"},
        {225, "Beta"}, {226, "U/C Gamma"}, {227, "Pi"}, {228, "Summation"}, {229, "Sigma"}, {231, "L/C Gamma"},
        {232, "Cyrillic Ef"}, {233, "Theta"}, {234, "Ohms"}, {235, "L/C Delta"}, {236, "Infinity"},
        {238, "Member Of"}, {239, "Intersection"}, {240, "Exactly Equal To"}, {242, "Greater Than Or Equal"},
        {243, "Less Than Or Equal"}, {244, "Integral Top"}, {245, "Integral Bottom"}, {247, "Approx Equal To"},
        {251, "Square Root"}};
    const int t = static_cast<int>(type);
    const std::map<int, const char*>* names = t >= 0 && t <= 3 ? &small : t == 4 ? &large : nullptr;
    const char* name = "Unknown";
    if (names) {
        auto it = names->find(character);
        if (it != names->end())
            name = it->second;
    }
    return CString("[Symbol] ") + name;
}

namespace {

// Gives 0 for a code without wording, which OperationText takes as the sign to use its fallback. A
// new operation code needs a case here and its string in the table.
UINT OperationTextId(LONG code)
{
    switch (code) {
    case COperationObj::eDriveOut:
    case COperationObj::eDriveKnownPoint: return 18004;
    case COperationObj::eDriveValue: return 18008;
    case COperationObj::eIncrement: return 18005;
    case COperationObj::eDecrement: return 18006;
    case COperationObj::eToggle: return 18007;
    case COperationObj::eGotoScreen: return 18003;
    case COperationObj::eDisabled: return 18016;
    case COperationObj::eRunScript: return 32799;
    case COperationObj::eContinuousDrive: return 61302;
    case COperationObj::eRecipeActivate: return 61299;
    default: return 0;
    }
}

// Seven significant digits hide the rounding of a float: 0.1f prints as 0.1 and not as
// 0.1000000015. Trailing zeros go too, so 5.0 becomes 5, while 12345678 has too many digits and
// becomes 1.234568e+07.
CString Value(float v)
{
    CString text;
    text.Format("%.7g", static_cast<double>(v));
    return text;
}

// The point name as keys show it: its first 10 characters.
CString KeyPoint(const CFunctionKey& key)
{
    // Operations that do not derive from the known-point class, such as a screen change, have no
    // point and give an empty string.
    auto* drive = dynamic_cast<const CFNDriveKnownPoint*>(&key);
    return drive ? drive->m_strPointTag.Left(10) : CString();
}

// The first and second values of a driving operation.
void KeyValues(const CFunctionKey& key, CString& first, CString& second)
{
    // The outputs are left as they were when neither class matches, so callers pass in empty
    // strings and print them as they come back.
    if (auto* value = dynamic_cast<const CFNDriveValue*>(&key)) {
        first = Value(value->m_fValue);
        second = Value(value->m_fResetValue);
    } else if (auto* toggle = dynamic_cast<const CFNDriveToggle*>(&key)) {
        first = Value(toggle->m_fToggle0);
        second = Value(toggle->m_fToggle1);
    }
}

// The name of the screen, script or recipe that the key refers to; empty for driving and disabled
// keys.
CString KeyReference(const CFunctionKey& key)
{
    if (auto* screen = dynamic_cast<const CFNGotoScreen*>(&key))
        return screen->m_strScreen;
    if (auto* script = dynamic_cast<const CFNRunScript*>(&key))
        return script->m_strScript;
    if (auto* recipe = dynamic_cast<const CFNRecipeActivate*>(&key))
        return recipe->m_strRecipe;
    return CString();
}

}  // namespace

// The fallback lets each caller choose its own wording for unknown codes: the touch text passes
// Unassigned, and the key rows pass what the row already shows.
CString OperationText(LONG code, const CString& fallback)
{
    const UINT id = OperationTextId(code);
    return id ? PlainvaleString(id) : fallback;
}

// For a point TANK1 with the value 5, a drive gives "TANK1 = 5" and an increment "TANK1 +5". Codes
// without a case, a disabled key among them, leave the details empty.
CString KeyDetails(const CFunctionKey& key, EScreenType type)
{
    const CString point = KeyPoint(key);
    CString first, second, text;
    KeyValues(key, first, second);
    switch (key.m_eOpCode) {
    case COperationObj::eDriveKnownPoint: return point;
    case COperationObj::eDriveValue: text.Format("%s = %s", point.GetString(), first.GetString()); break;
    case COperationObj::eIncrement: text.Format("%s +%s", point.GetString(), first.GetString()); break;
    case COperationObj::eDecrement: text.Format("%s  -%s", point.GetString(), first.GetString()); break;
    case COperationObj::eToggle:
        text.Format("%s  (%s & %s)", point.GetString(), first.GetString(), second.GetString());
        break;
    case COperationObj::eContinuousDrive:
        // Types below 5 show both values of a continuous drive, the others the first alone.
        // KeyLine makes the same split for the printout, so the two must be changed together.
        if (static_cast<int>(type) < 5)
            text.Format("%s (%s & %s)", point.GetString(), first.GetString(), second.GetString());
        else
            text.Format("%s = %s", point.GetString(), first.GetString());
        break;
    case COperationObj::eGotoScreen:
    case COperationObj::eRunScript:
    case COperationObj::eRecipeActivate: return KeyReference(key);
    default: break;
    }
    return text;
}

// The headers are string table ids, not texts. The display tab fills columns 0 and 1 of a row, the
// key tab all three.
std::vector<SSummaryColumn> SummaryColumns(ESummaryTab tab)
{
    if (tab == ESummaryTab::Display)
        return {{18011, 70}, {18012, 180}};
    return {{18013, 50}, {18014, 130}, {18028, 130}};
}

namespace {

CString DisplayText(CGDIObjData& object, EScreenType type)
{
    if (auto* text = dynamic_cast<CTextObjData*>(&object)) {
        // A text made of the placeholder alone, with a single panel character behind it, is shown
        // by the symbol's name. Longer panel texts keep their display text. The cast to unsigned
        // char matters where char is signed: 0xE0 must arrive as 224 and not as -32.
        if (text->m_strTextDisplay == "\x87" && text->m_strTextPanel.GetLength() == 1)
            return SymbolName(type, static_cast<unsigned char>(text->m_strTextPanel[0]));
        return text->m_strTextDisplay;
    }
    if (auto* tag = dynamic_cast<CTagObjData*>(&object)) {
        // The order follows the numeric values 0, 1 and 2 of the tag kind, which serves as the
        // index. A kind outside that range leaves the text empty and does not read past the array.
        const UINT ids[] = {32793, 32794, 32795};
        const int kind = static_cast<int>(tag->m_eType);
        CString text;
        if (kind >= 0 && kind <= 2)
            text.Format(PlainvaleString(ids[kind]), tag->m_strPointTag.GetString());
        return text;
    }
    if (auto* touch = dynamic_cast<CTouchObjData*>(&object)) {
        const CString unassigned = PlainvaleString(18021);
        // A region without an operation and one whose code has no wording both read "[Touch]
        // Unassigned".
        return PlainvaleString(32804) +
               (touch->m_pKeyOperation ? OperationText(touch->m_pKeyOperation->m_eOpCode, unassigned) : unassigned);
    }
    switch (KindOfObject(&object)) {
    case KindBox: return PlainvaleString(33003);
    case KindGraph: return PlainvaleString(33004);
    case KindStaticImage: return PlainvaleString(33005);
    case KindDynamicImage: return PlainvaleString(33006);
    default: return CString();
    }
}

}  // namespace

// One row per positioned object, in list order. The row's item number comes from a fresh search of
// the list and is -1 for an object of no known kind. The rows go stale once an object is deleted
// and have to be built again.
std::vector<SSummaryRow> DisplayRows(const COperationList& list, EScreenType type)
{
    std::vector<SSummaryRow> rows;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* object = dynamic_cast<CGDIObjData*>(list.GetNext(pos));
        if (!object)
            continue;
        SSummaryRow row;
        row.columns[0].Format("(%d, %d)", object->m_wX, object->m_wY);
        row.columns[1] = DisplayText(*object, type);
        row.itemData = ItemOfObject(list, object);
        rows.push_back(row);
    }
    return rows;
}

// Starts with an unassigned row for every key of the panel, then lays the list's operations over
// them. Row index and key number are the same: key 0 is row 0 and reads F1.
std::vector<SSummaryRow> FunctionKeyRows(const COperationList& list, const SPanelInfo& info)
{
    const int keys = static_cast<int>(info.m_arrKeyRects.GetSize());
    std::vector<SSummaryRow> rows(static_cast<size_t>(keys));
    for (int key = 0; key < keys; ++key) {
        rows[key].columns[0].Format("F%d", key + 1);
        rows[key].columns[1] = PlainvaleString(18021);
        rows[key].itemData = key;
    }
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* operation = dynamic_cast<CFunctionKey*>(list.GetNext(pos));
        // Entries that are not key operations become -1 and are dropped by the same range test
        // that drops keys beyond the panel.
        const int key = operation ? static_cast<int>(operation->m_eKey) : -1;
        if (key < 0 || key >= keys)
            continue;
        // If the list holds two operations for one key, the later one replaces the text and
        // details of the earlier. A code without wording keeps the text the row already had.
        rows[key].columns[1] = OperationText(operation->m_eOpCode, rows[key].columns[1]);
        rows[key].columns[2] = KeyDetails(*operation, info.m_eType);
    }
    return rows;
}

// The result has exactly n characters for any n from 0 up: "AB" with n = 4 gets two spaces, and
// "ABCDE" is cut to "ABCD".
CString FitText(const CString& text, int n)
{
    if (text.GetLength() >= n)
        return text.Left(n);
    CString fitted = text;
    while (fitted.GetLength() < n)
        fitted += ' ';
    return fitted;
}

namespace {

// Each format takes the script name and then its parameters. An empty result means the object adds
// no line, a convention that KeyLine and PointLine share and PrintSections relies on.
CString ScriptLine(const COperationObj& object)
{
    auto* script = dynamic_cast<const CEVRunScript*>(&object);
    if (!script)
        return CString();
    const char* format = nullptr;
    switch (script->m_eOpCode) {
    case COperationObj::eOnEntry: format = "On Startup  : %s (%s)"; break;
    case COperationObj::eOnExit: format = "On Exit     : %s (%s)"; break;
    case COperationObj::eOnDriven: format = "On Driven   : %s (%s)"; break;
    case COperationObj::ePinExpire: format = "Pin Expired : %s (%s)"; break;
    default: return CString();
    }
    CString line;
    line.Format(format, script->m_strScript.GetString(), script->m_strParameters.GetString());
    return line;
}

CString KeyLine(const COperationObj& object, EScreenType type)
{
    auto* key = dynamic_cast<const CFunctionKey*>(&object);
    if (!key)
        return CString();
    // Keys are numbered from 0 in the record and from 1 in print.
    const int n = static_cast<int>(key->m_eKey) + 1;
    const CString point = KeyPoint(*key);
    // Points into the local string above, which has to stay alive and unchanged until the last
    // Format below.
    const char* p = point.GetString();
    CString first, second, line;
    KeyValues(*key, first, second);
    switch (key->m_eOpCode) {
    case COperationObj::eDriveKnownPoint: line.Format("F%d = DriveOut - Point:'%s'", n, p); break;
    case COperationObj::eDriveValue: line.Format("F%d = DriveOut - Point:'%s' Value:%s", n, p, first.GetString()); break;
    case COperationObj::eIncrement: line.Format("F%d = Increment - Point:'%s' Inc:%s", n, p, first.GetString()); break;
    case COperationObj::eDecrement: line.Format("F%d = Decrement - Point:'%s' Inc:%s", n, p, first.GetString()); break;
    case COperationObj::eToggle:
        line.Format("F%d = Toggle - Point:'%s' Values:%s & %s", n, p, first.GetString(), second.GetString());
        break;
    case COperationObj::eGotoScreen: line.Format("F%d = Goto Screen -'%s'", n, KeyReference(*key).GetString()); break;
    case COperationObj::eDisabled: line.Format("F%d = Disabled", n); break;
    case COperationObj::eRunScript: line.Format("F%d = Run Script - '%s'", n, KeyReference(*key).GetString()); break;
    case COperationObj::eContinuousDrive:
        if (static_cast<int>(type) < 5)
            line.Format("F%d = Constant DriveOut - Point:'%s' Values:%s & %s", n, p, first.GetString(),
                        second.GetString());
        else
            line.Format("F%d = Constant DriveOut - Point:'%s' Value:%s", n, p, first.GetString());
        break;
    case COperationObj::eRecipeActivate:
        line.Format("F%d = Activate Recipe - '%s'", n, KeyReference(*key).GetString());
        break;
    default: break;
    }
    return line;
}

// The point an item shows or follows. Texts, static images, boxes and touch regions have none, and
// an item whose point is still empty prints nothing either. A point used by two items is listed
// twice.
CString PointLine(const COperationObj& object)
{
    if (auto* tag = dynamic_cast<const CTagObjData*>(&object))
        return tag->m_strPointTag;
    if (auto* graph = dynamic_cast<const CGraphShapeObjData*>(&object))
        return graph->m_strPointTag;
    if (auto* image = dynamic_cast<const CDynamicBitmapObjData*>(&object))
        return image->m_strPointTag;
    return CString();
}

}  // namespace

std::vector<SPrintSection> PrintSections(const COperationList& list, EScreenType type)
{
    std::vector<SPrintSection> sections = {{"Page Scripts:", {}}, {"Function Keys:", {}}, {"Points on Page:", {}}};
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const COperationObj* object = list.GetNext(pos);
        // The three results stand in the order of the sections above, since one index serves both.
        // A new section needs a place in each and a higher loop limit.
        const CString lines[3] = {ScriptLine(*object), KeyLine(*object, type), PointLine(*object)};
        for (int s = 0; s < 3; ++s)
            if (!lines[s].IsEmpty())
                sections[s].lines.push_back(lines[s]);
    }
    // Empty sections go only after the walk; removing one earlier would shift the indexes that the
    // loop fills by.
    std::erase_if(sections, [](const SPrintSection& s) { return s.lines.empty(); });
    return sections;
}

}  // namespace plainvale

// The texts of VistrelStrings.h.
#include "VistrelStrings.h"

// Keeps the editor's texts in one table keyed by number, and cuts the command texts into a prompt
// and a tooltip. The table is built the first time anything asks for it, and the resource handle
// and every text lookup below go through that same object. The numbers tie the table to its users:
// the summary bar asks for 3 and 4 as its tab captions, and the command entries carry the ids that
// the toolbars list for their buttons. Changing a number here therefore means changing it there as
// well.
const CModuleStrings& VistrelStrings()
{
    // A function-local static is constructed on the first call, once even if threads race, so code
    // that runs during static initialisation can already use it. Some entries hold printf
    // placeholders such as %s or %d; they are stored raw, and the caller has to format them with a
    // matching argument.
    static const CModuleStrings strings("Vistrel", {
        {1, "Main toolbar for %s"},
        {3, "Display"},
        {4, "Function Keys"},
        {28, "Attributes toolbar for %s"},
        {29, "Page toolbar for %s"},
        // The captions of the property sheets.
        {6, "Static Text Properties"},
        {7, "Point Information Properties"},
        {8, "Bitmap Properties"},
        {9, "Meter Properties"},
        {10, "Trend Properties"},
        {11, "Alarm / Event Properties"},
        {12, "Bar Graph Properties"},
        {13, "Shape Properties"},
        {14, "Line Properties"},
        {15, "Rectangle / Square Properties"},
        {16, "Ellipse / Circle Properties"},
        {17, "Button Properties"},
        {18, "Visible Properties"},
        {19, "Blink Properties"},
        {20, "F%d Key Assignment"},
        {21, "2 State Dynamic Bitmap"},
        {22, "Thumbnail"},
        {23, "Web Browser"},
        {24, "Move X"},
        {25, "Move Y"},
        {26, "Rotate"},
        {27, "16 State Dynamic Bitmap"},
        {30, "Touch Properties"},
        {31, "Font Properties"},
        {32, "Colour Properties"},
        {33, "Line Properties"},
        {34, "Arc"},
        {32785, "Screen Security Properties"},
        {61294, "Screen Event Property"},
        {18003, "Display another screen"},
        {18004, "Drive out"},
        {18005, "Increment drive out"},
        {18006, "Decrement drive out"},
        {18007, "Toggle drive out"},
        {18008, "Drive value to point"},
        {18011, "Position"},
        {18012, "Text"},
        {18013, "FKey"},
        {18014, "Task"},
        {18016, "Disabled"},
        {18021, "Unassigned"},
        {32793, "[%s.Value]"},
        {32794, "[%s.Message]"},
        {32795, "[%s.Tag]"},
        {32799, "Run Script"},
        {33004, "Delete"},
        {33005, "Are you sure you want to delete this?\n"},
        // Commands: fly-by prompt, then the tooltip after the line break.
        {32801, "Insert a static text\nStatic Text"},
        {32802, "Insert a point information display\nPoint Info"},
        {32803, "Insert a bitmap\nBitmap"},
        {32804, "Insert a trend\nTrend"},
        {32805, "Insert a meter\nMeter"},
        {32806, "Insert a button\nButton"},
        {32807, "Insert a log display\nLogObject"},
        {32808, "Insert a bar graph\nBarGraph"},
        {32809, "Insert a shape\nShape"},
        {32810, "Insert a line\nLine"},
        {32811, "Insert a filled rectangle\nRect"},
        {32812, "Insert a filled ellipse\nEllipse"},
        {32898, "Insert a thumbnail\nThumbnail"},
        {32899, "Insert a web explorer\nWeb Explorer"},
        {32900, "Insert a sixteen-state bitmap\n16 State Bitmap"},
        {32901, "Insert a two-state bitmap\n2 State Bitmap"},
        {32904, "Insert an empty rectangle\nEmpty Rect"},
        {32905, "Insert an empty ellipse\nEmpty Ellipse"},
        {32906, "Insert an arc\nArc"},
        {32821, "Touch action of the selected object\nTouch"},
        {32822, "Font of the selected object\nFont"},
        {32823, "Fill colour of the selected object\nColour"},
        {32824, "Pen of the selected object\nPen"},
        {32825, "Visibility of the selected object\nVisible"},
        {32826, "Blinking of the selected object\nBlink"},
        {32888, "Horizontal movement of the selected object\nMove X"},
        {32889, "Vertical movement of the selected object\nMove Y"},
        {32891, "Rotation of the selected object\nRotate"},
        {32857, "Run the screen with simulated values\nStart Test"},
        {32858, "Stop running the screen\nStop Test"},
        {32875, "Security of the screen\nSecurity"},
        {32851, "Show or hide the screen summary\nSummary"},
        {32902, "Scripts run on the screen's events\nEvents"},
        {32866, "Show or hide the grid\nToggle Grid"},
        {32867, "Grid settings\nGrid Settings"},
        {32871, "Show the touch areas\nShow Touch Areas"},
        {32896, "Show the movement ranges\nShow Movement"},
        {32908, "Print the screen\nPrint"},
        {32909, "Show the printed page\nPrint Preview"},
        {32868, "Show or hide the attributes toolbar\nAttributes Toolbar"},
        {32869, "Show or hide the main toolbar\nMain Toolbar"},
        {32870, "Show or hide the page toolbar\nPage Toolbar"},
        {32910, "Show the picture at its own size\nReset Size"},
        // The status panes' initial texts.
        {32861, "MousePos"},
        {32862, "ObjPos"},
        {32863, "ObjType"},
    });
    return strings;
}

// Takes the handle from the table object, so a first call here also builds the table.
HINSTANCE VistrelResources() { return VistrelStrings().Handle(); }

// Returns the raw entry, with any line break and placeholders still in it. VistrelTooltip and
// VistrelPrompt both start from this result.
CString VistrelString(UINT id)
{
    CString text;
    // The result of Lookup is not passed on, so a caller can tell a missing id only by the empty
    // text.
    VistrelStrings().Lookup(id, text);
    return text;
}

// Splits at the first line break. For 32801, "Insert a static text\nStatic Text", the break is at
// index 20, so the tooltip is the text from index 21, "Static Text".
CString VistrelTooltip(UINT command)
{
    const CString text = VistrelString(command);
    const int cut = text.Find('\n');
    // A text without a break, such as 32799 "Run Script", is returned whole, so it serves as
    // tooltip and prompt alike. A break at the very end, as in 33005, leaves an empty tooltip.
    return cut < 0 ? text : text.Mid(cut + 1);
}

// The counterpart of VistrelTooltip, cutting at the same break: for 32801 it keeps the first 20
// characters, "Insert a static text".
CString VistrelPrompt(UINT command)
{
    const CString text = VistrelString(command);
    const int cut = text.Find('\n');
    // Find gives -1 when there is no break, which must not reach Left as a length; index 0 is a
    // real position, hence the test for less than zero.
    return cut < 0 ? text : text.Left(cut);
}

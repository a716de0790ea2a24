// The dialog ids, titles and help contexts of the property pages.
#include "PropertyPageTable.h"

#include <cstring>
#include <iterator>

namespace {

// The thumbnail and web browser pages kept the template's own title "Dialog", and
// two pages are called "Line" (the pen and the polyline): the tabs show them so.
constexpr SPropertyPageInfo kPages[] = {
    {"CPropStaticText", "CDialogStaticText", 1014, "Static Text", 20101},
    {"CPropPointInfo", "CDialogPointInfo", 1015, "Point Info", 20102},
    {"CPropBitmap", "CDialogBitmap", 1016, "Image", 20109},
    {"CPropDyn2Bitmap", "CDialogDyn2Bitmap", 23016, "2 State Dynamic Bitmap", 20114},
    {"CPropDyn16Bitmap", "CDialogDyn16Bitmap", 23020, "Dynamic Bitmap", 20115},
    {"CPropThumbnail", "CDialogThumbnail", 23017, "Dialog", 20109},
    {"CPropWebBrowser", "CDialogWebBrowser", 23018, "Dialog", 20109},
    {"CPropTrend", "CDialogTrend", 1021, "Trend", 20111},
    {"CPropMeter", "CDialogMeter", 1020, "Meter", 20112},
    {"CPropTouch", "CDialogTouch", 1011, "Touch", 20204},
    {"CPropMoveX", "CDialogMoveX", 23010, "Move (Horizontal)", 20207},
    {"CPropMoveY", "CDialogMoveY", 23011, "Move (Vertical)", 20208},
    {"CPropRotate", "CDialogRotate", 23013, "Rotate", 20209},
    {"CPropButton", "CDialogButton", 1027, "Button", 20108},
    {"CPropAlarm", "CDialogAlarm", 1019, "Log", 20110},
    {"CPropBarGraph", "CDialogBarGraph", 1018, "Bar Graph", 20107},
    {"CPropFont", "CDialogFont", 1008, "Font", 20201},
    {"CPropFill", "CDialogFill", 1002, "Colour", 20202},
    {"CPropPen", "CDialogPen", 1017, "Line", 20203},
    {"CPropRect", "CDialogRect", 1039, "Square / Rectangle", 20103},
    {"CPropArc", "CDialogArc", 23021, "Arc", 20113},
    {"CPropEllipse", "CDialogEllipse", 1040, "Circle / Ellipse", 20104},
    {"CPropShape", "CDialogShape", 1037, "Shape", 20105},
    {"CPropLine", "CDialogLine", 1038, "Line", 20106},
    {"CPropVisible", "CDialogVisible", 1006, "Visible", 20205},
    {"CPropBlink", "CDialogBlink", 1022, "Blink", 20206},
    {"CPropBasicPen", "CDialogBasicPen", 23004, "Pen", 1520},
    {"CScreenEventProp", "CDialogScreenEvent", 23006, "Screen Event", 1521},
    {"CZELSecurityProp", "CDialogSecurity", 18010, "Screen Security", 1509},
    {"CDriveoutOptionsProp", "CDialogDriveoutOptions", 23007, "Limits", 1511},
    {"CAttribProp", "CDialogPointAttrib", 18011, "Point", 1511},
    {"CZELTextProp", "CDialogFixedString", 18008, "Fixed String", 1510},
    {"CFontSizeProperties", "CDialogTextSize", 18021, "Size Properties", 1511},
    {"CStaticTBitmapProp", "CDialogStaticTBitmap", 23002, "Static Bitmap", 1516},
    {"CDynamicTBitmapProp", "CDialogDynamicTBitmap", 23003, "Dynamic Bitmap", 1517},
    {"CTouchBargraphProp", "CDialogTouchBargraph", 23005, "Bar Graph", 1519},
    {"CTouchBorderProp", "CDialogTouchBorder", 23008, "Touch style", 1118},
};

}  // namespace

// The most derived class with a row wins: a class derived from CPropFont that has no row of its
// own gets the "CPropFont" row and so dialog 1008. A null class ends the search at once with null,
// so callers must test the result before reading it.
const SPropertyPageInfo* FindPropertyPage(const CRuntimeClass* propertyClass)
{
    // The classes form the outer loop and the rows the inner one. The other way round, a base
    // class listed early in the table could win over the row of the class itself.
    for (const CRuntimeClass* cls = propertyClass; cls; cls = cls->m_pBaseClass) {
        for (const SPropertyPageInfo& page : kPages) {
            // The match is by the text of the class name that the IMPLEMENT_ macros store.
            // Renaming a property class therefore needs the same change in its row; the compiler
            // does not notice a mismatch, and the lookup then falls through to the bases or to
            // null.
            if (std::strcmp(page.className, cls->m_lpszClassName) == 0)
                return &page;
        }
    }
    return nullptr;
}

// The rows are constants that live as long as the program, so the caller may keep the pointer and
// must not free it.
const SPropertyPageInfo* PropertyPageTable(size_t& count)
{
    // The count follows the array by itself when a row is added or removed.
    count = std::size(kPages);
    return kPages;
}

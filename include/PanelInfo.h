// The panel model table: EScreenType and SPanelInfo, which turns a panel type into
// the model's text grid, face picture with display and key places, and limits.
// Header-only so that every deliverable carries the same table.
#pragma once

#include "afx/afx.h"

#include <array>

// The panel type of a project's panel; eNone means no panel type.
enum class EScreenType : LONG {
    eNone = -1,
    // From here on the value is the row number in kModels, so a new type needs its row at the same
    // position. IsSuitePanelType repeats the bound of 10 separately.
    eText20x2 = 0,
    eText20x4 = 1,
    eText20x4Keypad = 2,
    eText40x4 = 3,
    eText40x8 = 4,
    eText30x16 = 5,
    eGraphic320 = 6,
    eGraphic320B = 7,
    eGraphic640 = 8,
    eText53x30 = 9,
    // Its row gives 640 x 480 as the display, with no face picture and no keys.
    eGraphicCustom = 10
};

// Types 6, 7, 8 and 10 use graphic screen objects; the others text-screen items.
inline bool IsGraphicScreenType(EScreenType type)
{
    // eNone and values outside the enumeration fall to the default, so callers need no range check
    // first. Type 9 counts as text although its display is as large as type 8's.
    switch (type) {
    case EScreenType::eGraphic320:
    case EScreenType::eGraphic320B:
    case EScreenType::eGraphic640:
    case EScreenType::eGraphicCustom:
        return true;
    default:
        return false;
    }
}

namespace ks_panel_model {

// A view of one of the static arrays below, not an owner. A model without keys has a null pointer
// and the count 0, so a loop over count never follows it.
struct SKeyList {
    const RECT* rects;
    int count;
};

// One model's row of the table.
struct SModel {
    // The rows of kModels fill these fields by position. Nearly all are int, so two swapped
    // numbers would still compile; a new field has to be added at the same place in every row.
    int maxStringLength, limit1, limit2, columns, rows;
    int maxInternalPoints, maxScreenPoints, maxPollAlwaysPoints, maxScriptPoints;
    int functionKeys, otherKeys, limit3, limit4, limit5, limit6, limit7;
    int maxScriptVariableBytes, limit8;
    const char* face;
    // Lies in the same coordinates as the key rectangles. Right and bottom are exclusive: {80, 20,
    // 400, 260} is 320 wide and 240 high.
    RECT display;
    SKeyList keys;
};

// Left, top, right, bottom of each key. These stand in pairs on both sides of a display that spans
// 53 to 283.
inline constexpr RECT kKeys0[] = {{6, 7, 36, 37}, {6, 53, 36, 83}, {302, 7, 332, 37}, {302, 53, 332, 83}};
inline constexpr RECT kKeys1[] = {{3, 10, 33, 40}, {3, 56, 33, 86}, {300, 10, 330, 40}, {300, 56, 330, 86}};
// Sixteen rectangles, matching 4 function keys and 12 others in the rows that use them. The
// function keys come first, and the last four form a diamond in the order left, top, right,
// bottom.
inline constexpr RECT kKeysA[] = {{4, 7, 45, 48},       {4, 72, 45, 113},     {509, 7, 550, 48},    {509, 72, 550, 113},
                                  {4, 136, 45, 177},    {58, 136, 99, 177},   {111, 136, 152, 177}, {165, 136, 206, 177},
                                  {4, 244, 45, 285},    {58, 244, 99, 285},   {111, 244, 152, 285}, {165, 244, 206, 285},
                                  {262, 184, 305, 227}, {290, 137, 333, 180}, {319, 185, 362, 228}, {290, 229, 333, 272}};
inline constexpr RECT kKeysB[] = {{1, 10, 42, 51},      {1, 77, 42, 118},     {584, 13, 625, 54},   {584, 79, 625, 120},
                                  {1, 170, 43, 212},    {60, 170, 102, 212},  {118, 170, 160, 212}, {177, 170, 219, 212},
                                  {1, 288, 43, 330},    {60, 288, 102, 330},  {118, 288, 160, 330}, {177, 288, 219, 330},
                                  {262, 230, 305, 273}, {290, 183, 333, 226}, {319, 230, 362, 273}, {290, 273, 333, 316}};
inline constexpr RECT kKeys5[] = {{1, 12, 51, 62},     {1, 90, 51, 140},     {1, 170, 51, 220},    {1, 248, 51, 298},
                                  {602, 12, 652, 62},  {602, 90, 652, 140},  {602, 170, 652, 220}, {602, 248, 652, 298}};
// The graphic rows name key rectangles although their functionKeys and otherKeys are 0, so neither
// the counts nor the list can be worked out from the other.
inline constexpr RECT kKeysC[] = {{3, 25, 53, 75},     {3, 85, 53, 135},     {3, 145, 53, 195},    {3, 205, 53, 255},
                                  {425, 25, 475, 75},  {425, 85, 475, 135},  {425, 145, 475, 195}, {425, 205, 475, 255}};
inline constexpr RECT kKeys8[] = {{10, 38, 60, 88},    {10, 118, 60, 168},   {10, 195, 60, 245},   {10, 270, 60, 320},
                                  {10, 348, 60, 398},  {10, 425, 60, 475},   {737, 38, 787, 88},   {737, 118, 787, 168},
                                  {737, 195, 787, 245}, {737, 270, 787, 320}, {737, 348, 787, 398}, {737, 425, 787, 475}};

// Takes the count from the array's type, so it cannot drift from the list. The pointer is kept, so
// the array has to have static storage like those above.
template <std::size_t N>
constexpr SKeyList Keys(const RECT (&rects)[N])
{
    return {rects, static_cast<int>(N)};
}

// Columns and rows of the graphic models are derived from the display (step below).
inline constexpr std::array<SModel, 11> kModels = {{
    {32, 49152, 16368, 20, 2, 100, 26, 100, 600, 4, 0, 255, 0, 0, 0, 0, 256, 0, "min_ks_face_0.bmp", {53, 22, 283, 65}, Keys(kKeys0)},
    {32, 49152, 16368, 20, 4, 100, 26, 100, 600, 4, 0, 255, 0, 0, 0, 0, 256, 0, "min_ks_face_1.bmp", {56, 14, 273, 85}, Keys(kKeys1)},
    {32, 131072, 65416, 20, 4, 571, 100, 600, 600, 4, 12, 255, 29, 3, 2, 36, 256, 100, "min_ks_face_2.bmp", {167, 25, 388, 95}, Keys(kKeysA)},
    {32, 131072, 65416, 40, 4, 571, 100, 600, 600, 4, 12, 255, 29, 0, 2, 36, 256, 100, "min_ks_face_3.bmp", {63, 27, 493, 94}, Keys(kKeysA)},
    {32, 131072, 65416, 40, 8, 571, 100, 600, 600, 4, 12, 255, 29, 4, 2, 36, 256, 100, "min_ks_face_4.bmp", {78, 13, 558, 141}, Keys(kKeysB)},
    {32, 196608, 65416, 30, 16, 575, 100, 600, 600, 8, 0, 255, 25, 4, 2, 36, 256, 100, "min_ks_face_5a.bmp", {87, 12, 567, 268}, Keys(kKeys5)},
    {32, 1000000, 16368, 40, 15, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_6.bmp", {80, 20, 400, 260}, Keys(kKeysC)},
    {32, 1000000, 16368, 40, 15, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_7.bmp", {80, 20, 400, 260}, Keys(kKeysC)},
    {32, 1000000, 16368, 80, 30, 50, 26, 100, 600, 0, 0, 999, 46, 0, 0, 32, 256, 100, "min_ks_face_8.bmp", {80, 20, 720, 500}, Keys(kKeys8)},
    {16, 262144, 32648, 53, 30, 1575, 100, 1600, 1600, 0, 0, 255, 25, 4, 2, 36, 256, 100, "min_ks_face_9a.bmp", {20, 20, 660, 500}, {nullptr, 0}},
    {32, 1073741824, 65416, 80, 30, 952, 100, 600, 600, 0, 0, 999, 48, 0, 0, 36, 1024, 100, "", {0, 0, 640, 480}, {nullptr, 0}},
}};

}  // namespace ks_panel_model

// The capabilities of one panel model; refilled by SetPanelType whenever the
// owner's panel type changes.
struct SPanelInfo {
    // Also the guard of SetPanelType: as long as it equals the type asked for, nothing is
    // refilled.
    EScreenType m_eType;
    int m_nMaxStringLength;
    int m_nLimit1;
    int m_nLimit2;
    int m_nColumns;
    int m_nRows;
    int m_nMaxInternalPoints;
    int m_nMaxScreenPoints;
    int m_nMaxPollAlwaysPoints;
    int m_nMaxScriptPoints;
    int m_nFunctionKeys;
    int m_nOtherKeys;
    int m_nLimit3;
    int m_nLimit4;
    int m_nLimit5;
    int m_nLimit6;
    int m_nLimit7;
    CString m_strFaceBitmap;
    RECT m_rcDisplay;
    // Copies of the model's rectangles, in the order of the table; empty for a type without keys.
    CArray<CRect, CRect&> m_arrKeyRects;
    int m_nMaxScriptVariableBytes;
    int m_nLimit8;

    // A fresh object describes no panel type: the common values, every other
    // number 0 and no face.
    SPanelInfo() : m_eType(EScreenType::eGraphicCustom) { SetPanelType(EScreenType::eNone); }

    // Fills in a fixed order: the common values, then the model's row or the empty state over
    // them, and last the grid of a graphic model, which needs the display rectangle just copied.
    void SetPanelType(EScreenType type)
    {
        // This is why the constructor starts from eGraphicCustom: starting from eNone, its call
        // with eNone would return here and leave the numbers unset. A field changed by hand is
        // likewise not restored by setting the same type again.
        if (type == m_eType)
            return;
        m_eType = type;
        // SetModel only appends and SetNoModel does not touch the list, so the old model's keys
        // have to go here.
        m_arrKeyRects.RemoveAll();
        SetCommonValues();
        const auto index = static_cast<LONG>(type);
        // eNone, being -1, and any value above 10 take this way.
        if (index < 0 || index >= static_cast<LONG>(ks_panel_model::kModels.size())) {
            SetNoModel();
            return;
        }
        SetModel(ks_panel_model::kModels[static_cast<std::size_t>(index)]);
        if (IsGraphicScreenType(type)) {
            // A character cell is 8 by 16 dots: type 6 gives 320 / 8 = 40 columns and 240 / 16 =
            // 15 rows. The result replaces the row's own figures, so a changed display changes the
            // grid too. Type 9 is no graphic type and keeps its 53 x 30.
            m_nColumns = (m_rcDisplay.right - m_rcDisplay.left) / 8;
            m_nRows = (m_rcDisplay.bottom - m_rcDisplay.top) / 16;
        }
    }

private:
    // SetModel overwrites all of these from the table, so they last only for a type without a
    // model.
    void SetCommonValues()
    {
        m_nMaxStringLength = 32;
        m_nLimit3 = 255;
        m_nLimit7 = 0;
        m_nMaxScreenPoints = 26;
        m_nMaxPollAlwaysPoints = 100;
        m_nMaxScriptPoints = 600;
        m_nMaxScriptVariableBytes = 256;
        m_nLimit8 = 0;
    }

    // A value outside the table: no model, no face, no display, no keys.
    void SetNoModel()
    {
        // Has to run after SetCommonValues: it takes back that method's 255 in m_nLimit3 and
        // relies on it for the zeros in m_nLimit7 and m_nLimit8.
        m_nLimit1 = m_nLimit2 = m_nLimit3 = m_nLimit4 = m_nLimit5 = m_nLimit6 = 0;
        m_nColumns = m_nRows = m_nMaxInternalPoints = 0;
        m_nFunctionKeys = m_nOtherKeys = 0;
        m_strFaceBitmap.Empty();
        m_rcDisplay = RECT{0, 0, 0, 0};
    }

    // Copies every number of the row. A field added to SModel has to be copied here, and set in
    // SetCommonValues or SetNoModel as well, or it keeps the previous type's value.
    void SetModel(const ks_panel_model::SModel& model)
    {
        m_nMaxStringLength = model.maxStringLength;
        m_nLimit1 = model.limit1;
        m_nLimit2 = model.limit2;
        m_nColumns = model.columns;
        m_nRows = model.rows;
        m_nMaxInternalPoints = model.maxInternalPoints;
        m_nMaxScreenPoints = model.maxScreenPoints;
        m_nMaxPollAlwaysPoints = model.maxPollAlwaysPoints;
        m_nMaxScriptPoints = model.maxScriptPoints;
        m_nFunctionKeys = model.functionKeys;
        m_nOtherKeys = model.otherKeys;
        m_nLimit3 = model.limit3;
        m_nLimit4 = model.limit4;
        m_nLimit5 = model.limit5;
        m_nLimit6 = model.limit6;
        m_nLimit7 = model.limit7;
        m_nMaxScriptVariableBytes = model.maxScriptVariableBytes;
        m_nLimit8 = model.limit8;
        m_strFaceBitmap = model.face;
        m_rcDisplay = model.display;
        for (int i = 0; i < model.keys.count; ++i) {
            // Add takes a CRect&, so the rectangle needs a named variable and cannot be passed as
            // a temporary.
            CRect rect(model.keys.rects[i]);
            m_arrKeyRects.Add(rect);
        }
    }
};

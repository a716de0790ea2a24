// The property objects of the items on a text panel's screen: a point item's
// attributes (CAttribProp), fixed strings (CZELTextProp) with the panels' code
// tables, the text size (CFontSizeProperties), bitmaps (CStaticTBitmapProp,
// CDynamicTBitmapProp), bar graphs (CTouchBargraphProp) and touch borders
// (CTouchBorderProp); with the rules their pages share.
#pragma once

#include "AttrimonProperties.h"
#include "screenobjects/TextItems.h"
#include "toolmere/AutoPtr.h"

#include <vector>

class CKSPointRec;

// ---- Point attributes ---------------------------------------------------------------

class CAttribProp : public CAttribProperties {
    DECLARE_SERIAL(CAttribProp)
public:
    explicit CAttribProp(const SAttribData* attribData = nullptr);
};

// The widest field a point item may have: the point table's tag column (20), or
// for a value the panel's longest text when the panel is as wide as that.
WORD PointAttribMaxWidth(CTagObjData::ETagType type, const SPanelInfo& panel);
// The sample of the field that the page shows.
CString PointAttribPreview(CTagObjData::ETagType type, WORD width, WORD precision, bool leadingZero,
                           const CString& tag);
// Width and precision a newly chosen point suggests; false leaves both as they were.
bool PointAttribDefaults(const CKSPointRec& point, CTagObjData::ETagType type, WORD& width, WORD& precision);
// The text of the first failed check (empty when all pass) and which control is at
// fault (0 the tag, 1 the width).
CString ValidatePointAttrib(const CString& tag, WORD width, WORD maxWidth, int& control);

// ---- Fixed strings and their code tables ------------------------------------------------

// The single symbol's display text, and the page's marker for it.
inline constexpr unsigned char SINGLE_SYMBOL_DISPLAY = 0x87;
inline constexpr const char* SINGLE_SYMBOL_MARKER = "__SYMBOL__";

// The panel description (type, text columns) is the caller's, in m_pPanelInfo.
class CZELTextProp : public CAttrimonProperties {
    DECLARE_DYNAMIC(CZELTextProp)
public:
    explicit CZELTextProp(SPanelInfo* panelInfo);

    // A stored single symbol: one character each, the display one 0x87.
    bool IsSingleSymbol() const;

    CString TextDisplay;  // as typed (code page 1252)
    CString TextPanel;    // the panel's own codes
    int m_nAlign = 0;     // 0 left, 1 centre, 2 right
};

// One entry of a symbol list: the character the list shows (typed, or in the
// symbol font) and the panel's code for it.
struct STextSymbol {
    unsigned char shown;
    unsigned char panel;
};
// The lists of a panel type: empty for the types that take the bytes as they are.
const std::vector<STextSymbol>& SymbolsWithinText(EScreenType type);
const std::vector<STextSymbol>& SingleSymbols(EScreenType type);
// The Unicode character a symbol-font code stands for, to show it with any font.
char16_t SymbolFontCharacter(unsigned char code);

// The typed text in the panel's codes: the character panels (types 0 to 4, and an
// unset type) translate through their tables; the others keep the bytes.
CString ConvertDisplayToPanelText(const CString& text, EScreenType type);
// The panel text of an edited string. Where the text did not change its stored
// panel codes stay (symbols the tables cannot give back keep their bytes); what
// was typed anew is converted.
CString EditedPanelText(const CString& oldDisplay, const CString& oldPanel, const CString& newDisplay,
                        EScreenType type);

class CFontSizeProperties : public CAttrimonProperties {
    DECLARE_DYNAMIC(CFontSizeProperties)
public:
    explicit CFontSizeProperties(const SPanelInfo* panelInfo);

    int m_nSize = 1;  // multiple of the character cell
};

// ---- Bitmaps, bar graphs and touch borders ----------------------------------------------

class CStaticTBitmapProp : public CAttribProperties {
    DECLARE_DYNAMIC(CStaticTBitmapProp)
public:
    CStaticTBitmapProp();

    CString m_strImageTag;
};

using CDynItemList = CAuTypedPtrList<CObList, CDynItem*>;

class CDynamicTBitmapProp : public CAttribProperties {
    DECLARE_DYNAMIC(CDynamicTBitmapProp)
public:
    CDynamicTBitmapProp();

    // Stores the point and the images of states 0 and 1. The list is created when
    // there is none; an entry of either state is replaced, so that committing the
    // page again never adds a second entry for a state.
    void SetStates(const CString& point, const CString& image0, const CString& image1);

    CString m_strPointTag;
    // Made by the page; the caller takes it over (and deletes it).
    CDynItemList* m_pItems = nullptr;
};

class CTouchBargraphProp : public CAttribProperties {
    DECLARE_DYNAMIC(CTouchBargraphProp)
public:
    CTouchBargraphProp();

    enum : int { eLeftToRight = 3, eBottomToTop = 0 };

    CString m_strPointTag;
    int m_nBarStyle = eBottomToTop;
    int m_bShowBorder = 1;
};

class CTouchBorderProp : public CAttrimonProperties {
    DECLARE_DYNAMIC(CTouchBorderProp)
public:
    CTouchBorderProp();

    enum : BYTE { eShowBorder = 0, eNoBorders = 1 };

    BYTE m_byBorderStyle = eShowBorder;
};

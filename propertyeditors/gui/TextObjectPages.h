// The pages of the graphic objects that show text: static text, point value
// (point info) and button.
#pragma once

#include "AttrimonPage.h"
#include "PageSupport.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <array>

// Declares three property pages for text-bearing graphic objects, each built on CAttrimonPage and
// constructed over the owner it edits. BuildControls makes the widgets, whose pointers start out
// null. On the point value and button pages UpdatePage and UpdateProperties take the properties
// object as source and target, while the static text page moves no value in either. Each page also
// holds a pointer to a second object of its own kind, beside the owner handed to the constructor.
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

class CDialogStaticText : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1014, IDC_TEXT = 1017, IDC_SYMBOL_CAPTION = 23123, IDC_SYMBOLS = 23124 };

    explicit CDialogStaticText(CPropStaticText& owner);

    bool UpdatePage(const CKSProperties*) override { return true; }
    // Writes nothing itself: it succeeds for a non-null argument and fails for null.
    bool UpdateProperties(CKSProperties* pOwner) override { return pOwner != nullptr; }
    // Appends the character of a code from the symbol list (128 to 255).
    void AddSymbol(int code);

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropStaticText* m_pText;
    QLineEdit* m_pEdit = nullptr;
    QListWidget* m_pSymbols = nullptr;
};

class CDialogPointInfo : public CAttrimonPage {
    Q_OBJECT
public:
    // The fixed underlying type lets these ids pass as UINT without a cast, and the class scope
    // lets pages reuse a name: IDC_WIDTH is 18031 here and 1122 on the button page.
    enum : UINT {
        IDD = 1015,
        IDC_TAG = 1103,
        IDC_ATTRIBUTE = 1108,
        IDC_PRECISION_LABEL = 18030,
        IDC_WIDTH = 18031,
        IDC_PRECISION = 18032,
        IDC_WIDTH_SPIN = 18035,
        IDC_PRECISION_SPIN = 18036,
        IDC_LEADING_ZERO = 23008,
        IDC_PREVIEW = 23066,
        IDC_PASSWORD = 23146,
        IDC_NO_DRIVEOUT = 23147,
    };
    static constexpr int kMaxWidth = 64;

    explicit CDialogPointInfo(CPropPointInfo& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    // Shows and hides the controls of the chosen attribute.
    void ApplyAttributeRule();
    void RefreshPreview();
    // Width and precision the chosen point suggests.
    void SetDefaultsFromPoint();

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropPointInfo* m_pInfo;
    CPointTagPicker m_Picker;
    QComboBox* m_pAttribute = nullptr;
    CEditSpin m_Width;
    CEditSpin m_Precision;
    QLabel* m_pPrecisionLabel = nullptr;
    QCheckBox* m_pLeadingZero = nullptr;
    QCheckBox* m_pPassword = nullptr;
    QCheckBox* m_pNoDriveOut = nullptr;
    QLabel* m_pPreview = nullptr;
};

class CDialogButton : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 1027,
        IDC_TEXT_COLOUR = 1088,
        IDC_WIDTH = 1122,
        IDC_HEIGHT = 1123,
        IDC_BUTTON_COLOUR = 1146,
        IDC_BUSY_COLOUR = 1148,
        IDC_BORDER = 1149,
        IDC_BEVEL = 1150,
        IDC_TEXT_SWATCH = 1151,
        IDC_BUTTON_SWATCH = 1152,
        IDC_BUSY_SWATCH = 1153,
        IDC_BEVEL_SPIN = 1154,
        IDC_LABEL = 1155,
    };
    static constexpr int kMaxLabel = 32;

    explicit CDialogButton(CPropButton& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void OnSwatch(int index);

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void Repaint();

    CWinPropButton* m_pButton;
    // Value-initialised, so all three start at 0, which as a COLORREF is black.
    std::array<COLORREF, 3> m_Colours{};  // text, button, busy
    QLineEdit* m_pLabel = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
    CEditSpin m_Bevel;
    QCheckBox* m_pBorder = nullptr;
    // Null entries until the check boxes are made, as with the swatches below.
    std::array<QCheckBox*, 3> m_ColourBoxes{};
    std::array<CCanvasCell*, 3> m_Swatches{};
};

// The pages of a text panel's screen items: a point item's attributes with the
// field preview (CDialogPointAttrib), fixed strings with the panels' symbols
// (CDialogFixedString), the text size (CDialogTextSize), bitmaps
// (CDialogStaticTBitmap, CDialogDynamicTBitmap), bar graphs (CDialogTouchBargraph)
// and touch borders (CDialogTouchBorder).
#pragma once

#include "AttrimonPage.h"
#include "PointTagPicker.h"
#include "ScreenSettingsPages.h"
#include "propertyeditors/TextScreenProps.h"

#include <QFont>

#include <array>
#include <functional>
#include <vector>

// Forward declarations are enough for these, as the header uses them only through pointers. QFont
// needs its include because m_Fonts stores the fonts by value.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

// The three alignment buttons of a text item: left, centre, right.
class CAlignButtons {
public:
    // The ids are a parameter because two pages have such buttons, each with its own numbers:
    // 23067 to 23069 in CDialogPointAttrib, 23070 to 23072 in CDialogFixedString.
    void Build(QWidget* parent, QObject* context, const std::array<UINT, 3>& ids, std::function<void()> changed);
    void Check(int align);  // none for a value outside 0 to 2
    int Checked() const;    // -1 when none is
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);

    // No destructor is declared, so this class deletes neither the group nor the buttons, and a
    // copy of it points at the same widgets.
    QButtonGroup* m_pGroup = nullptr;
    std::array<QRadioButton*, 3> m_Buttons{};
};

// Data crosses this page in two directions: UpdatePage gets the properties as const and can only
// read them, UpdateProperties gets them writable. The other pages below follow the same pair.
class CDialogPointAttrib : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 18011,
        IDC_TAG = 18037,
        IDC_BROWSE = 18007,
        IDC_NEW_POINT = 18038,
        IDC_ATTRIBUTE = 18022,
        IDC_WIDTH = 18031,
        IDC_WIDTH_SPIN = 18035,
        IDC_PRECISION_LABEL = 18030,
        IDC_PRECISION = 18032,
        IDC_PRECISION_SPIN = 18036,
        IDC_LEADING_ZEROS = 23008,
        IDC_LEFT = 23067,
        IDC_CENTRE = 23068,
        IDC_RIGHT = 23069,
        IDC_PREVIEW = 23066,
    };

    explicit CDialogPointAttrib(CAttribProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override;

    CPointTagPicker& GetPicker() { return m_Picker; }
    WORD GetMaxWidth() const { return m_wMaxWidth; }
    QString PreviewText() const;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CTagObjData::ETagType Attribute() const;
    void AttributeChanged();
    void PointChosen();
    void RefreshPreview();
    // The typed numbers; -1 when the text is none.
    long TypedWidth() const { return m_Width.Typed(); }
    // Both numbers are long, not WORD like m_wMaxWidth, so that -1 stays apart from what can be
    // typed: stored in a WORD it would become 65535 and pass for a very large width.
    long TypedPrecision() const { return m_Precision.Typed(); }
    bool ReadNumber(CSpinEdit& edit, long& value);

    // Held by reference, so the properties object must outlive the page.
    CAttribProp& m_Owner;
    SPanelInfo m_PanelInfo;
    // Neither width has an initialiser here, so each constructor must set them before GetMaxWidth
    // is called. Members are initialised in the order declared: these two can be worked out from
    // m_PanelInfo, but not from m_Picker or anything below.
    WORD m_wTagWidth;
    WORD m_wMaxWidth;
    CPointTagPicker m_Picker;
    QComboBox* m_pAttribute = nullptr;
    CSpinEdit m_Width;
    CSpinEdit m_Precision;
    QLabel* m_pPrecisionLabel = nullptr;
    QCheckBox* m_pLeadingZeros = nullptr;
    CAlignButtons m_Align;
    QLabel* m_pPreview = nullptr;
};

class CDialogFixedString : public CAttrimonPage {
    Q_OBJECT
public:
    // Control ids are unique only within one page. 23021 is "Clear" here, the image's browse
    // button in CDialogStaticTBitmap and the point's in CDialogTouchBargraph, so look a control up
    // under its own page.
    enum : UINT {
        IDD = 18008,
        IDC_TEXT = 18017,
        IDC_SYMBOL = 18018,
        IDC_CLEAR = 23021,
        IDC_WITHIN_CAPTION = 23123,
        IDC_WITHIN_LIST = 23124,
        IDC_SINGLE_CAPTION = 23125,
        IDC_SINGLE_LIST = 23126,
        IDC_LEFT = 23070,
        IDC_CENTRE = 23071,
        IDC_RIGHT = 23072,
    };

    explicit CDialogFixedString(CZELTextProp& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    // The qualified call goes directly to CKSQtPage and passes over any handling in CAttrimonPage.
    // Calling the direct base instead could change which controls an access level leaves usable.
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }

    bool InSymbolMode() const { return m_bSymbolMode; }
    // The double-clicks and "Clear".
    void AddSymbolWithinText(QListWidgetItem* item);
    void ChooseSingleSymbol(QListWidgetItem* item);
    void OnClear();

protected:
    void BuildControls(QWidget* pPage) override;

private:
    int Columns() const;
    void SetSymbolMode(bool on);
    // List, symbols and font choice are all parameters, so the same routine can fill either of the
    // two lists.
    void FillList(QListWidget* list, const std::vector<STextSymbol>& symbols, bool symbolFont);

    CZELTextProp& m_Owner;
    // Has no default, unlike the members after it: the constructor must set it.
    EScreenType m_eType;
    bool m_bSymbolMode = false;
    // The text as opened: an unchanged text keeps its stored codes.
    QString m_strOpened;
    QLineEdit* m_pText = nullptr;
    QLineEdit* m_pSymbol = nullptr;
    QPushButton* m_pClear = nullptr;
    QLabel* m_pWithinCaption = nullptr;
    QListWidget* m_pWithin = nullptr;
    QLabel* m_pSingleCaption = nullptr;
    QListWidget* m_pSingle = nullptr;
    CAlignButtons m_Align;
};

class CDialogTextSize : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 18021, IDC_SIZE = 18052, IDC_SIZE_PREVIEW = 18053, IDC_SIZE_LABEL = 18054 };

    explicit CDialogTextSize(CFontSizeProperties& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override;

    // at() checks the range. An index of -1, which a QComboBox gives when nothing is chosen,
    // becomes a huge size_t and throws std::out_of_range instead of reading before the first font.
    // The reference points into m_Fonts and is lost when that vector reallocates.
    const QFont& PreviewFont(int index) const { return m_Fonts.at(static_cast<size_t>(index)); }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    void ShowPreview();

    CFontSizeProperties& m_Owner;
    QComboBox* m_pSize = nullptr;
    QLabel* m_pPreview = nullptr;
    std::vector<QFont> m_Fonts;
};

// This page and CDialogDynamicTBitmap do not override ProcessAccess, so they keep the behaviour
// inherited from CAttrimonPage, unlike the bar graph and border pages.
class CDialogStaticTBitmap : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23002, IDC_IMAGE = 23028, IDC_IMAGE_BROWSE = 23021 };

    explicit CDialogStaticTBitmap(CStaticTBitmapProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CStaticTBitmapProp& m_Owner;
    QLineEdit* m_pImage = nullptr;
};

class CDialogDynamicTBitmap : public CAttrimonPage {
    Q_OBJECT
public:
    // Each image's browse button is numbered two above its edit: 23024 goes with 23026 and 23025
    // with 23027. Code that computes an id from the image's index relies on this spacing.
    enum : UINT {
        IDD = 23003,
        IDC_POINT = 23020,
        IDC_POINT_BROWSE = 23029,
        IDC_NEW_POINT = 23023,
        IDC_IMAGE0 = 23024,
        IDC_IMAGE1 = 23025,
        IDC_IMAGE0_BROWSE = 23026,
        IDC_IMAGE1_BROWSE = 23027,
    };

    explicit CDialogDynamicTBitmap(CDynamicTBitmapProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CDynamicTBitmapProp& m_Owner;
    // The pages with a picker number its controls differently: the browse button is 18007, 23029
    // or 23021. The ids therefore have to be given per page.
    CPointTagPicker m_Picker;
    std::array<QLineEdit*, 2> m_pImages{};
};

class CDialogTouchBargraph : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 23005,
        IDC_POINT = 23020,
        IDC_POINT_BROWSE = 23021,
        IDC_NEW_POINT = 23052,
        IDC_LEFT_TO_RIGHT = 23049,
        IDC_BOTTOM_TO_TOP = 23050,
        IDC_SHOW_BORDER = 23051,
    };

    explicit CDialogTouchBargraph(CTouchBargraphProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CTouchBargraphProp& m_Owner;
    CPointTagPicker m_Picker;
    // Qt makes radio buttons under one parent exclude each other. Another radio button added
    // beside these two would join their choice unless it gets a QButtonGroup of its own.
    QRadioButton* m_pLeftToRight = nullptr;
    QRadioButton* m_pBottomToTop = nullptr;
    QCheckBox* m_pBorder = nullptr;
};

class CDialogTouchBorder : public CAttrimonPage {
    Q_OBJECT
public:
    // Page and control ids share one range of numbers: 23008 is this page, but also the leading
    // zeros box of CDialogPointAttrib.
    enum : UINT { IDD = 23008, IDC_STYLE = 23076 };

    explicit CDialogTouchBorder(CTouchBorderProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CTouchBorderProp& m_Owner;
    QComboBox* m_pStyle = nullptr;
};

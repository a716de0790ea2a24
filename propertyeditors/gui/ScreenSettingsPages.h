// The pages of a screen as a whole: its event scripts (CDialogScreenEvent), its
// security (CDialogSecurity) and the data-entry limits of a point item
// (CDialogDriveoutOptions); with the number edit and spin arrows they share with
// the text-screen pages.
#pragma once

#include "AttrimonPage.h"
#include "propertyeditors/ScreenSettingsProps.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// A whole number typed into an edit, with spin arrows beside it. The edit shows a
// stored number as it is, also outside the range; Check refuses it then.
class CSpinEdit {
public:
    // `spinId` 0: no arrows.
    void Build(QWidget* parent, QObject* context, UINT editId, UINT spinId, int low, int high);
    void SetRange(int low, int high);
    void Show(long value);
    // The typed number, or -1 when the text is none.
    long Typed() const;
    // False with the range message, the focus on the edit, when the text is not a
    // number from low to high.
    bool Check(CKSQtPage& page, long& value) const;
    void SetVisible(bool visible);
    void SetEnabled(bool enabled);

    CDigitsEdit* m_pEdit = nullptr;
    QSpinBox* m_pSpin = nullptr;
    int m_nLow = 0;
    int m_nHigh = 0;
};

class CDialogScreenEvent : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23006 };
    // By event: script edit, its "...", parameters edit.
    static constexpr std::array<std::array<UINT, 3>, CScreenEventProp::eEventCount> kIds{{
        {23020, 23021, 23024},
        {23025, 23054, 23053},
        {23055, 23057, 23056},
        {23063, 23065, 23064},
    }};

    explicit CDialogScreenEvent(CScreenEventProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }
    void OnBrowse(int event);

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CScreenEventProp& m_Owner;
    std::array<QLineEdit*, CScreenEventProp::eEventCount> m_pScripts{};
    std::array<QLineEdit*, CScreenEventProp::eEventCount> m_pParameters{};
};

class CDialogSecurity : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 18010,
        IDC_DRIVE_LEVEL = 18020,
        IDC_DRIVE_LEVEL_SPIN = 18021,
        IDC_SCREEN_LEVEL = 18022,
        IDC_SCREEN_LEVEL_SPIN = 18023,
        IDC_PAD_ENABLE = 23016,
        IDC_PAD_DISABLE = 23017,
        IDC_PAD_DRIVE_ONLY = 23018,
        IDC_NO_NAVIGATION = 23038,
        IDC_HIDE_DRIVEOUT_TAGS = 23047,
        IDC_NO_DRIVEOUTS = 23048,
        IDC_AUTO_DRIVE = 23058,
        IDC_TIMEOUT = 23061,
        IDC_TIMEOUT_SPIN = 23062,
        IDC_X_LABEL = 23141,
        IDC_Y_LABEL = 23142,
        IDC_X = 23143,
        IDC_Y = 23144,
        IDC_PAD_GROUP = 23139,
        IDC_SCREEN_LEVEL_LABEL = 23140,
        IDC_TIMEOUT_LABEL = 23145,
    };

    explicit CDialogSecurity(CZELSecurityProp& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    // Which settings the panel type offers.
    struct SOffer {
        bool screenLevel, navigation, driveOuts, timeOut, controlPad, position;
    };
    SOffer Offered() const;

    CZELSecurityProp& m_Owner;
    CSpinEdit m_DriveLevel;
    CSpinEdit m_ScreenLevel;
    CSpinEdit m_TimeOut;
    CSpinEdit m_X;
    CSpinEdit m_Y;
    QLabel* m_pScreenLevelLabel = nullptr;
    QLabel* m_pTimeOutLabel = nullptr;
    QLabel* m_pXLabel = nullptr;
    QLabel* m_pYLabel = nullptr;
    QGroupBox* m_pPad = nullptr;
    QButtonGroup* m_pPadButtons = nullptr;
    QCheckBox* m_pNavigation = nullptr;
    QCheckBox* m_pHideTags = nullptr;
    QCheckBox* m_pNoDriveouts = nullptr;
    QCheckBox* m_pAutoDrive = nullptr;
};

class CDialogDriveoutOptions : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23007, IDC_DATA_WRITE = 23073, IDC_LOWER = 23074, IDC_UPPER = 23075, IDC_LIMITS_GROUP = 23076 };

    explicit CDialogDriveoutOptions(CDriveoutOptionsProp& owner);

    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;
    void ProcessAccess(DWORD access) override { CKSQtPage::ProcessAccess(access); }

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CDriveoutOptionsProp& m_Owner;
    QCheckBox* m_pDataWrite = nullptr;
    QLineEdit* m_pLower = nullptr;
    QLineEdit* m_pUpper = nullptr;
};

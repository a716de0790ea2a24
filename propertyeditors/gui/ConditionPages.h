// The Visible and Blink pages: a condition on one point that makes a graphic
// object visible, or blink, while it holds. Digital points offer OFF and ON,
// numeric points greater than, equal to and less than a limit; the point decides
// which conditions are enabled.
#pragma once

#include "AttrimonPage.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

#include <array>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CConditionPage : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_WHEN_ON = 1128,
        IDC_WHEN_OFF = 1129,
        IDC_WHEN_GREATER = 1130,
        IDC_WHEN_EQUAL = 1131,
        IDC_WHEN_LESS = 1132,
        IDC_HIGH_LIMIT = 1125,
        IDC_SET_POINT = 1134,
        IDC_LOW_LIMIT = 1127,
        IDC_DIGITAL_GROUP = 1135,
        IDC_ANALOGUE_GROUP = 1136,
    };
    // The condition types, as the value stores them.
    enum : LONG { eOff = 0, eOn = 1, eGreater = 2, eEqual = 3, eLess = 4 };

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

    // Enables the conditions the point offers; with `setDefaults` chooses ON for
    // a digital point and "=" for a numeric one.
    void EnableForPoint(bool setDefaults);

    CPointTagPicker& GetPicker() { return m_Picker; }
    // The type of the ticked radio button, -1 when none is ticked.
    LONG CheckedType() const;

protected:
    // `word` names the property in the DEL question; `verb` begins the radio
    // buttons' texts ("Visible", "Blink").
    CConditionPage(CAttrimonProperties& owner, CWinPropCondition& value, const char* word, const char* verb);
    void BuildControls(QWidget* pPage) override;

private:
    void CheckType(LONG type);

    CWinPropCondition* m_pValue;
    const char* m_pszWord;
    const char* m_pszVerb;
    CPointTagPicker m_Picker;
    QGroupBox* m_pDigital = nullptr;
    QGroupBox* m_pAnalogue = nullptr;
    QButtonGroup* m_pTypes = nullptr;
    std::array<QRadioButton*, 5> m_Radios{};  // by type
    QLineEdit* m_pHigh = nullptr;
    QLineEdit* m_pSetPoint = nullptr;
    QLineEdit* m_pLow = nullptr;
};

class CDialogVisible : public CConditionPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1006 };
    explicit CDialogVisible(CPropVisible& owner);
};

class CDialogBlink : public CConditionPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1022 };
    explicit CDialogBlink(CPropBlink& owner);
};

// The Move (Horizontal), Move (Vertical) and Rotate pages: a point moves an
// object from its place to an end coordinate along one axis, or turns it.
#pragma once

#include "AttrimonPage.h"
#include "PointTagPicker.h"
#include "propertyeditors/ScreenObjectProps.h"

// Edits the movement of an object through one page class shared by both axes, with a separate page
// for turning, which needs an angle, a direction and a centre instead of low and high ends. Values
// travel to the controls through UpdatePage, which takes a const property object, and back through
// UpdateProperties, which takes a writable one. Each page also points straight at the value it
// edits, so that value must outlive the page.
class QCheckBox;
class QRadioButton;

class CMovePage : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_BASE_POS = 23080,
        IDC_LOW_VALUE = 23079,
        IDC_CROP_LOW = 23077,
        IDC_END_POS = 1126,
        IDC_HIGH_VALUE = 1125,
        IDC_CROP_HIGH = 23078,
    };

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    // Protected, so a page is made through a derived class, which supplies the value and the two
    // texts for its axis.
    CMovePage(CAttrimonProperties& owner, CWinPropMove& value, const char* word, const char* axis);
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropMove* m_pMove;
    const char* m_pszWord;
    const char* m_pszAxis;
    CPointTagPicker m_Picker;
    QLineEdit* m_pBase = nullptr;
    QLineEdit* m_pLow = nullptr;
    QCheckBox* m_pCropLow = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QLineEdit* m_pHigh = nullptr;
    QCheckBox* m_pCropHigh = nullptr;
};

class CDialogMoveX : public CMovePage {
    Q_OBJECT
public:
    // The page id differs per axis, but the control ids are inherited, so a control id alone does
    // not tell the two move pages apart.
    enum : UINT { IDD = 23010 };
    explicit CDialogMoveX(CPropMoveX& owner);
};

class CDialogMoveY : public CMovePage {
    Q_OBJECT
public:
    enum : UINT { IDD = 23011 };
    explicit CDialogMoveY(CPropMoveY& owner);
};

class CDialogRotate : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 23013,
        IDC_CENTRE_X = 23084,
        IDC_CENTRE_Y = 23085,
        IDC_CLOCKWISE = 23088,
        IDC_ANTICLOCKWISE = 23089,
        IDC_ANGLE = 23094,
    };

    explicit CDialogRotate(CPropRotate& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* pOwner) override;
    bool UpdateProperties(CKSProperties* pOwner) override;

protected:
    void BuildControls(QWidget* pPage) override;

private:
    CWinPropRotate* m_pRotate;
    CPointTagPicker m_Picker;
    QLineEdit* m_pAngle = nullptr;
    QRadioButton* m_pClockwise = nullptr;
    QRadioButton* m_pAnticlockwise = nullptr;
    QLineEdit* m_pX = nullptr;
    QLineEdit* m_pY = nullptr;
};

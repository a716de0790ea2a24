// The pages of the point sheet's property objects: Ordering, Poll Rate, Limits, the
// single Action of panel types 0 and 1, the cell text ("General"), Data Type, and the
// two pages that only show themselves; CNameEdit refuses the characters of no name.
#pragma once

#include "PointProperties.h"
#include "propertyeditors/gui/PageSupport.h"
#include "qtui/FloatEdit.h"
#include "sheetwork/gui/KSQtPage.h"

#include <QLineEdit>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Registers the pages of the classes in PointProperties.h (once).
void RegisterGridellaPages();

// An edit that swallows \ ' " [ ] ( ) * when they are typed.
class CNameEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// What the pages share: the help context, whether the page is enabled, and a refusal
// with a text of the sheet's table.
class CPointCellPage : public CKSQtPage {
    Q_OBJECT
public:
    CPointCellPage(CKSProperties* owner, UINT dialogId, const char* caption, DWORD helpContext);
    bool GetHelpInfo(CString& file, DWORD& context) override;

protected:
    CKSPointRec* Point() const;
    // The message (string id, formatted with two numbers when given), the focus on
    // the control, false.
    bool RefuseId(QWidget* control, UINT id);
    bool RefuseRange(QWidget* control, UINT id, long low, long high);

    DWORD m_dwHelpContext;
    bool m_bEnabled = true;
};

class COrderingPage : public CPointCellPage {
    Q_OBJECT
public:
    explicit COrderingPage(CDataOrderProp& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;

protected:
    void BuildControls(QWidget* page) override;

private:
    QCheckBox* m_pBits[5] = {};
};

class CPollRatePage : public CPointCellPage {
    Q_OBJECT
public:
    explicit CPollRatePage(CPointPollRateProperties& owner);
    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;

protected:
    void BuildControls(QWidget* page) override;

private:
    CEditSpin m_rate;
};

class CLimitsPage : public CPointCellPage {
    Q_OBJECT
public:
    explicit CLimitsPage(CScaleProperties& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;
    void OnUseScaling();

protected:
    void BuildControls(QWidget* page) override;

private:
    void ShowLimits();
    QCheckBox* m_pUse = nullptr;
    CKSFloatEdit* m_pLimits[4] = {};  // external lower, upper, internal lower, upper
    QLabel* m_pLabels[4] = {};
    QLabel* m_pPrecisionLabel = nullptr;
    CEditSpin m_precision;
    bool m_bNoScaling = false;  // bit and text points
};

class CActionPage : public CPointCellPage {
    Q_OBJECT
public:
    explicit CActionPage(CDriveOutTriggerProperties& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;
    void OnBrowse();

protected:
    void BuildControls(QWidget* page) override;

private:
    enum Kind { kScreen = 0, kDriveOut = 1, kNone = 2 };
    void OnTypeChanged(int index);
    void ApplyTypeRule(int kind);
    void SaveTexts(int kind);
    void RestoreTexts(int kind);
    bool Refuse(QWidget* control, UINT id);

    CDriveOutTriggerProperties& m_Owner;
    QComboBox* m_pType = nullptr;
    CKSFloatEdit* m_pActivation = nullptr;
    QLabel* m_pActivationLabel = nullptr;
    CNameEdit* m_pTarget = nullptr;
    QLabel* m_pTargetLabel = nullptr;
    CKSFloatEdit* m_pValue = nullptr;
    QLabel* m_pValueLabel = nullptr;
    QPushButton* m_pBrowse = nullptr;
    int m_nKind = kNone;
    // The texts typed for each kind, kept while the other kind is shown.
    QString m_screenActivation, m_screenTarget, m_driveActivation, m_driveTarget, m_driveValue;
    // The point's action type when the page was filled (1: screen and print).
    int m_nLoadedType = -1;
    bool m_bBrowsing = false;
};

class CGeneralCellPage : public CPointCellPage {
    Q_OBJECT
public:
    explicit CGeneralCellPage(CCellTextProperties& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override { return true; }

protected:
    void BuildControls(QWidget* page) override;

private:
    QLabel* m_pText = nullptr;
};

class CDataTypePage : public CPointCellPage {
    Q_OBJECT
public:
    explicit CDataTypePage(CDatatypeProperties& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;

protected:
    void BuildControls(QWidget* page) override;

private:
    void ShowBitControls();
    int MaxTextLength() const;
    QCheckBox* m_pExtract = nullptr;
    CEditSpin m_bit, m_length, m_precision;
    QLabel* m_pBitLabel = nullptr;
    QLabel* m_pLengthLabel = nullptr;
    QLabel* m_pPrecisionLabel = nullptr;
};

// The pages of CPageTriggerProperties (16022 "Page") and CAlarmProperties (102
// "General"): they show their dialog and change nothing.
class CShowOnlyPage : public CPointCellPage {
    Q_OBJECT
public:
    CShowOnlyPage(CKSProperties& owner, UINT dialogId, const char* caption);
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties*) override { return true; }

protected:
    void BuildControls(QWidget* page) override;
};

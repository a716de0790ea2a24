// The point wizard (CKSPointWiz and the function behind KSDBStartPointWizard), its
// tag, data and scaling steps, the message-text page (CPageTxtMsg with
// CAlarmStatusDg), the simple action of panel types 0 and 1 (CPageActions) and the
// event page of panel types 2 and up (CPageEventActions with CConditionDg and
// CActionDg).
#pragma once

#include "propertyeditors/PointProps.h"
#include "propertyeditors/PointWizardRules.h"
#include "propertyeditors/gui/PageSupport.h"
#include "sheetwork/gui/KSQtPage.h"
#include "sheetwork/gui/KSWizSheet.h"

#include <QDialog>
#include <QTableWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The wizard's function: what KSDBStartPointWizard runs in a program with a display.
unsigned RunPointWizard(CDaoDatabase* database, CKSPointRec* point, const char* panel, CStringList* devices,
                        ProtocolInfoCreator creator, void* context, EScreenType panelType);
// Registers the pages of the point's property objects and installs the wizard.
void RegisterPointPages();

class CKSPointWiz : public CKSWizSheet {
public:
    CKSPointWiz(CKSPointRec* point, CStringList* devices, const char* panel, CDaoDatabase* database,
                ProtocolInfoCreator creator, void* context, EScreenType panelType, DWORD sheetFlags, const char* title,
                CWnd* parent, UINT firstPage);
    BOOL OnInitDialog() override;
    SPointWizState m_State;
};

// What the point's pages share: help from "Vantrel.chm", and the wizard's buttons.
class CPointPage : public CKSQtPage {
    Q_OBJECT
public:
    CPointPage(CKSProperties* owner, UINT dialogId, const QString& caption, DWORD helpContext);
    bool GetHelpInfo(CString& file, DWORD& context) override;
    void SetHelpContext(DWORD context) { m_dwHelp = context; }

protected:
    bool InWizard() const;
    void AllowFinish(bool allow);
    // Next stays disabled (and refused) while the step says so.
    void EnableNext(bool enable);
    bool NextEnabled() const { return m_bNext; }
    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs when the wizard reports Next (12324) or Back (12323); false keeps the step.
    // By default a step commits on Next, and only while Next is allowed.
    virtual bool OnWizardButton(UINT button) { return button != ID_WIZNEXT || (m_bNext && UpdateProperties(GetOwner())); }
    bool RefuseText(QWidget* control, const CString& text);

private:
    DWORD m_dwHelp;
    bool m_bNext = true;
    bool m_bFinish = true;
};

class CPageTag : public CPointPage {
    Q_OBJECT
public:
    explicit CPageTag(CPropTag& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void OnSelchangePw1Device();
    void OnTagChanged();
    // Next and Finish from the tag, the device's address and the internal limit.
    void UpdateStatus();

protected:
    void BuildControls(QWidget* page) override;

private:
    SPointWizState& m_State;
    QLabel* m_pPanel = nullptr;
    QComboBox* m_pDevice = nullptr;
    QLineEdit* m_pTag = nullptr;
    QLineEdit* m_pDescription = nullptr;
    bool m_bInternalFull = false;
    bool m_bFilling = false;
};

class CPageData : public CPointPage {
    Q_OBJECT
public:
    explicit CPageData(CPropData& owner);
    BOOL OnSetActive() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void OnSelchangeDataType();
    void CheckAddress();
    void OnAddressEditor();

protected:
    void BuildControls(QWidget* page) override;

private:
    void FillTypes();
    void ShowDetails();
    int MaxTextLength() const;
    // The edit and its arrows as one row of the page.
    QWidget* SpinRow(QWidget* page, CEditSpin& field, UINT editId, UINT spinId, int low, int high, int digits);
    // The field's number: the stored value when the person left it as shown (kept
    // also outside the range), otherwise a number from low to high or the range
    // message and false.
    bool ReadField(const CEditSpin& field, long stored, long low, long high, long& value);
    SPointWizState& m_State;
    QComboBox* m_pType = nullptr;
    QCheckBox* m_pExtract = nullptr;
    CEditSpin m_Bit;
    CEditSpin m_Precision;
    CEditSpin m_Length;
    QWidget* m_pBit = nullptr;
    QWidget* m_pPrecision = nullptr;
    QWidget* m_pLength = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QPushButton* m_pEditor = nullptr;
    QCheckBox* m_pReadOnly = nullptr;
    CEditSpin m_PollRate;
    QWidget* m_pPollRate = nullptr;
    QLabel* m_pPollLabel = nullptr;
    QLabel* m_pPollUnit = nullptr;
    QGroupBox* m_pLocation = nullptr;
    QString m_strLocationCaption;
    SProtocolInfo m_Protocol;
    bool m_bInternal = false;
};

class CPageScale : public CPointPage {
    Q_OBJECT
public:
    explicit CPageScale(CPropScale& owner);
    BOOL OnSetActive() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ApplyVisibility();

protected:
    void BuildControls(QWidget* page) override;

private:
    SPointWizState& m_State;
    QCheckBox* m_pUse = nullptr;
    QLineEdit* m_pFields[4] = {};
    QLabel* m_pStatics[4] = {};
};

// The message list: tells whether a label edit is open.
class CMessageList : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
};

class CPageTxtMsg : public CPointPage {
    Q_OBJECT
public:
    explicit CPageTxtMsg(CPropTxtMsg& owner);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;
    void OnAlarmButton();
    QTableWidget* List() const { return m_pList; }

protected:
    void BuildControls(QWidget* page) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpColumns();
    void AddRow(int value, const CString& text, DWORD state);
    void EnableControls();
    bool WithStates() const;
    CPropTxtMsg& m_Owner;
    CMessageList* m_pList = nullptr;
    QPushButton* m_pAlarms = nullptr;
    DWORD m_dwAlarmActions = 0;
    bool m_bNoTexts = false;
    DWORD m_dwAccess = 0;
};

// The alarm or event state of one message row.
class CAlarmStatusDg : public QDialog {
    Q_OBJECT
public:
    CAlarmStatusDg(bool restricted, QTableWidget* messageList, QWidget* parent);
    void OnOK();

private:
    QTableWidget* m_pMessages;
    QComboBox* m_pState = nullptr;
    int m_nRow = -1;
};

class CPageActions : public CPointPage {
    Q_OBJECT
public:
    explicit CPageActions(CPropActions& owner);
    BOOL OnSetActive() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void Validate();

protected:
    void BuildControls(QWidget* page) override;

private:
    void Activate(bool first);
    void ApplyFieldStates();
    SPointWizState& m_State;
    QComboBox* m_pAction = nullptr;
    QLineEdit* m_pActivation = nullptr;
    QLineEdit* m_pTag = nullptr;
    QLabel* m_pTagCaption = nullptr;
    QLineEdit* m_pRaw = nullptr;
    bool m_bFilled = false;
};

class CPageEventActions : public CPointPage {
    Q_OBJECT
public:
    explicit CPageEventActions(CEventActionProp& owner);
    ~CPageEventActions() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override;
    void UpdateButtons();

    void OnAddCondition();
    void OnEditCondition();
    void OnRemoveCondition();
    void OnAddAction();
    void OnEditAction();
    void OnRemoveAction();

    // The offered types for a new or an edited row.
    std::vector<LONG> OfferedConditions(bool editing) const;
    std::vector<LONG> OfferedActions(bool editing) const;
    const std::vector<std::unique_ptr<CThreshHold>>& Conditions() const { return m_Conditions; }
    const std::vector<std::unique_ptr<CAction>>& Actions() const { return m_Actions; }

protected:
    void BuildControls(QWidget* page) override;
    bool OnWizardButton(UINT button) override;

private:
    void Refill();
    void TakeAlarmCounts();
    int SelectedRow(QTableWidget* list) const;
    CEventActionProp& m_Owner;
    QTableWidget* m_pConditions = nullptr;
    QTableWidget* m_pActions = nullptr;
    QPushButton* m_pButtons[6] = {};
    std::vector<std::unique_ptr<CThreshHold>> m_Conditions;
    std::vector<std::unique_ptr<CAction>> m_Actions;
    SPanelInfo m_Info;
    DWORD m_dwAccess = 0;
    DWORD m_dwMessageAlarms = 0;
    bool m_bAlarmsFromEvents = false;
};

// The condition of one row: type and compared value within the data type's range.
class CConditionDg : public QDialog {
    Q_OBJECT
public:
    CConditionDg(const std::vector<LONG>& types, const CThreshHold& condition, double low, double high, QWidget* parent);
    void ShowControls();
    void OnOK();
    std::unique_ptr<CThreshHold> m_pResult;

private:
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pValue = nullptr;
    double m_dLow, m_dHigh;
};

// The action of one row: type, name (browsed by type), drive value or parameters.
class CActionDg : public QDialog {
    Q_OBJECT
public:
    CActionDg(const std::vector<LONG>& types, const SPanelInfo& info, const CAction* action, const CString& panel,
              CDaoDatabase* database, QWidget* parent);
    LONG GetSelType() const;
    void OnTypeChanged();
    void OnBrowse();
    void OnOK();
    std::unique_ptr<CAction> m_pResult;

private:
    int NameLimit(LONG type) const;
    SPanelInfo m_Info;
    CString m_strPanel;
    CDaoDatabase* m_pDatabase;
    QComboBox* m_pType = nullptr;
    QGroupBox* m_pNameGroup = nullptr;
    QLineEdit* m_pName = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QGroupBox* m_pDriveGroup = nullptr;
    QLineEdit* m_pDrive = nullptr;
    QGroupBox* m_pScriptGroup = nullptr;
    QLineEdit* m_pScript = nullptr;
};

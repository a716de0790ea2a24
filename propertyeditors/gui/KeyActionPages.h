// The Action page of a function key (CFKeyPage1) and the Touch page of a touch
// area (CDialogTouch): one family of controls and rules (CKeyActionForm) that
// turns a choice into a key operation.
#pragma once

#include "AttrimonPage.h"
#include "propertyeditors/KeyActions.h"
#include "propertyeditors/ScreenObjectProps.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

enum : UINT {
    IDC_KEY_TYPE = 18024,
    IDC_KEY_NAME = 18028,
    IDC_KEY_NAME_CAPTION = 18050,
    IDC_KEY_BROWSE = 18007,
    IDC_KEY_NEWPOINT = 18025,
    IDC_KEY_VALUE = 18039,
    IDC_KEY_VALUE_CAPTION = 18042,
    IDC_KEY_VALUE2 = 18047,
    IDC_KEY_VALUE2_CAPTION = 18046,
    IDC_KEY_PARAMETERS = 23007,
    IDC_TOUCH_ACTION1 = 23147,
};

// What the two pages need to know of where they edit.
struct SKeyContext {
    CDaoDatabase* database = nullptr;
    LONG key = 0;
    CString panel;
    EScreenType screenType = EScreenType::eNone;
    CStringList* devices = nullptr;
    ProtocolInfoCreator creator = nullptr;
    void* context = nullptr;
};

class CKeyActionForm : public QObject {
    Q_OBJECT
public:
    CKeyActionForm(CKSQtPage& page, EKeyPage kind, const char* logName);

    void Build(QWidget* parent, class QFormLayout* form);
    void SetContext(const SKeyContext& context) { m_Context = context; }

    // Fills the list and the fields from an operation (null: "Unassigned").
    void Show(const COperationObj* operation);
    // Checks the fields; true with the operation built (null for "Unassigned").
    bool Commit(std::unique_ptr<CFunctionKey>& operation);
    // The person changed the choice or a field since the last Show.
    bool IsEdited() const { return m_bEdited; }
    void ProcessAccess(DWORD access);

    int GetSelType() const;
    void SetSelType(int code);
    void OnChoiceChanged();
    void OnFieldsChanged();
    void OnBrowse();
    void OnNewPoint();

    SKeyFields Fields() const;

private:
    void ApplyRule();
    CKSQtPage& m_page;
    EKeyPage m_kind;
    const char* m_pszLogName;
    SKeyContext m_Context;
    QComboBox* m_pType = nullptr;
    QLabel* m_pNameCaption = nullptr;
    QLineEdit* m_pName = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pNewPoint = nullptr;
    QLabel* m_pValueCaption = nullptr;
    QLineEdit* m_pValue = nullptr;
    QLabel* m_pValue2Caption = nullptr;
    QLineEdit* m_pValue2 = nullptr;
    QLineEdit* m_pParameters = nullptr;
    bool m_bFilling = false;
    bool m_bEdited = false;
};

class CFKeyPage1 : public CKSQtPage {
    Q_OBJECT
public:
    explicit CFKeyPage1(CFKeyProp1& owner);
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    bool GetHelpInfo(CString& file, DWORD& context) override;
    void ProcessAccess(DWORD access) override { m_Form.ProcessAccess(access); }
    CKeyActionForm& Form() { return m_Form; }

protected:
    void BuildControls(QWidget* page) override;

private:
    CFKeyProp1& m_Owner;
    CKeyActionForm m_Form;
};

class CDialogTouch : public CAttrimonPage {
    Q_OBJECT
public:
    enum : UINT { IDD = 1011 };
    explicit CDialogTouch(CPropTouch& owner);

    BOOL OnInitDialog() override;
    bool UpdatePage(const CKSProperties* owner) override;
    bool UpdateProperties(CKSProperties* owner) override;
    void ProcessAccess(DWORD access) override { m_Form.ProcessAccess(access); }
    const STouchContext& GetTouchContext() const { return m_TouchContext; }
    CKeyActionForm& Form() { return m_Form; }
    int CurrentSlot() const { return m_nSlot; }
    // Commits the current slot, then shows `slot`; false (radio back) when refused.
    bool OnSelectSlot(int slot);

protected:
    void BuildControls(QWidget* page) override;

private:
    bool CommitSlot();
    void CheckRadio();
    CPropTouch& m_Owner;
    STouchContext m_TouchContext;
    CKeyActionForm m_Form;
    QRadioButton* m_pSlots[5] = {};
    int m_nSlot = 0;
};

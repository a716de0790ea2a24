// CAttrimonPage: the base of the property editors' pages. It carries the page
// contract every page of the library keeps:
//   - dialog id, tab title and help context come from the property class's row
//     of PropertyPageTable; GetHelpInfo answers "Vantrel.chm" with that context;
//   - UpdatePage does nothing (and answers true) before the window exists or for a
//     null object; UpdateProperties answers false for a null object, a failed
//     exchange or a failed check (which tells the person, focuses the control
//     and keeps the sheet open);
//   - ProcessAccess does nothing: the screen editors apply no access levels;
//   - the "DEL" button (1116): shown unless the edited value is required, it
//     asks before clearing the value's used flag and ends the sheet with IDOK,
//     so the caller writes the change back at once.
// A page builds its controls in BuildControls, each named by its control id.
#pragma once

#include "propertyeditors/AttrimonProperties.h"
#include "propertyeditors/PropertyPageTable.h"
#include "sheetwork/gui/KSQtPage.h"

#include <QLineEdit>

class QPushButton;

enum : UINT { IDC_DELETEPROP_BTN = 1116 };

class CAttrimonPage : public CKSQtPage {
    Q_OBJECT
public:
    explicit CAttrimonPage(CAttrimonProperties& owner);

    bool GetHelpInfo(CString& file, DWORD& context) override;
    void ProcessAccess(DWORD) override {}

    CAttrimonProperties& GetProperties() const { return *m_pProperties; }
    DWORD GetHelpId() const { return m_dwHelpId; }

    // Yes/No: "Are you sure you want to delete the <word> property?"; on Yes the
    // edited value's used flag is cleared and the sheet ends with IDOK.
    void OnDeletepropBtn();

protected:
    // `word` names the property in the question (FONT, PEN, VISIBLE, ...).
    QPushButton* CreateDeleteButton(QWidget* parent, const char* word);
    // Shows "DEL" when the edited value is not required (or always, for pages
    // whose property can always go).
    void ApplyDeleteRule(bool alwaysShow = false);

    // The sheet the page is shown in.
    bool InWizard() const;
    bool InPinableSheet() const;
    void AllowFinish(bool allow);

private:
    CAttrimonProperties* m_pProperties;
    DWORD m_dwHelpId = 0;
    CString m_strDeleteWord;
    QPushButton* m_pDelete = nullptr;
};

// An edit that takes only digits from the keyboard, as a number-only edit box
// does; a text set by the program (a stored fraction or sign) stays as it is.
class CDigitsEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDigitsEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The shortest text that reads back as the same float.
QString FloatText(float value);

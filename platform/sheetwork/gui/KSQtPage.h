// CKSQtPage: the Qt form of a property page. The page object belongs to its
// property object and outlives its window: the window is built when a sheet first
// shows the page and goes with the sheet, as the class library's pages do.
#pragma once

#include "KSQtSheet.h"
#include "sheetwork/KSPage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFormLayout;
class QLabel;

class CKSQtPage : public QObject, public CKSPage {
    Q_OBJECT
public:
    CKSQtPage(CKSProperties* pOwner, UINT nDialogId, const QString& caption);
    ~CKSQtPage() override;

    const QString& GetCaption() const { return m_caption; }

    // The page's window, null before a sheet shows it and after the sheet is gone.
    QWidget* GetSafeHwnd() const { return m_pWnd.data(); }
    // Builds the window inside the sheet, fills it (OnInitDialog) and applies the
    // owner's access value.
    QWidget* Create(QWidget* pParent, CKSQtSheet* pSheet);
    CKSQtSheet* GetSheet() const { return m_pSheet.data(); }

    // The control with that resource id (its object name), null when there is none.
    QWidget* GetDlgItem(UINT nId) const;

    // The sheet's calls on the page.
    virtual BOOL OnInitDialog();
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }
    // Writes the page back into its object; false keeps the sheet open.
    virtual BOOL OnApply();
    virtual void OnCancel() {}
    // A registered message sent to the page ("NMWIZBUTTONPRESSED" by the wizard,
    // with the button's id); the wizard stays on the page when this answers -1.
    virtual LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

    // The page has changes to apply; the sheet enables Apply.
    void SetModified(bool bChanged = true);
    bool IsModified() const { return m_bModified; }

    // The default: bit 0 of the access value disables every input of the page.
    void ProcessAccess(DWORD dwAccess) override;

signals:
    void modifiedChanged(bool changed);

protected:
    // Builds the controls of the dialog template into the page's window.
    virtual void BuildControls(QWidget* pPage) = 0;

    // A check failed: the text in a warning box, the focus on the control.
    bool Refuse(QWidget* pControl, const char* text);

    // A form of labelled rows with the suite's spacing, set on the page.
    static QFormLayout* MakeForm(QWidget* pPage);
    static QLabel* AddLabelledRow(QFormLayout* form, const char* label, QWidget* field);

private:
    QString m_caption;
    QPointer<QWidget> m_pWnd;
    QPointer<CKSQtSheet> m_pSheet;
    bool m_bModified = false;
};

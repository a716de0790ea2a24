// CKSQtSheet: the window of a property sheet: the pages in tabs (or one after the
// other in a wizard) and the buttons of its kind. It runs modally for CKSSheet and
// CKSWizSheet and modelessly for CKSPinableSheet.
#pragma once

#include "afx/afx.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class CKSPage;
class CKSQtPage;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

// Button ids, as the class library numbers them; they are the buttons' object names.
enum : UINT {
    ID_APPLY_NOW = 0x3021,   // 12321
    ID_WIZBACK = 0x3023,     // 12323
    ID_WIZNEXT = 0x3024,     // 12324
    ID_WIZFINISH = 0x3025,   // 12325
    ID_SHEET_HELP = 9,
};

class CKSQtSheet : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Modal, Wizard, Pinnable };

    // Pages that are not Qt pages are left out.
    CKSQtSheet(Kind kind, const QString& caption, const std::vector<CKSPage*>& pages, QWidget* pParent, int nStartPage);
    ~CKSQtSheet() override;

    Kind GetKind() const { return m_kind; }
    bool IsWizard() const { return m_kind == Kind::Wizard; }
    bool IsPinnable() const { return m_kind == Kind::Pinnable; }

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CKSQtPage* GetPage(int nIndex) const;
    int GetActiveIndex() const;
    CKSQtPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    bool SetActivePage(CKSQtPage* pPage);
    bool SetActivePage(int nIndex);

    // Writes every page back into its object, stopping at the first page that
    // refuses (which becomes the active page); false then.
    bool ApplyPages();
    QAbstractButton* GetButton(UINT nId) const;

    // Wizard: Finish is enabled on every page when allowed, else only on the last.
    void AllowFinish(bool bAllow);
    void UpdateButtons(CKSPage* pPage);

    // Pinnable: a kept sheet stays open after OK.
    bool SetKeepState(bool bKeep);
    bool IsKeepOn() const;
    // Pinnable: called after each OK or Apply that wrote the pages, and when the
    // sheet closes.
    std::function<void()> m_onApplied;
    std::function<void()> m_onClosed;

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A page that shows more than it opened with grows the sheet to hold it.
    bool event(QEvent* event) override;

private:
    void BuildButtons();
    QPushButton* AddButton(UINT nId, const QString& text);
    void OnOK();
    void OnApplyNow();
    void OnCancel();
    void OnHelp();
    void OnWizardStep(UINT nButton);
    void OnFinish();
    void OnPageShown(int nIndex);
    void UpdateApply();
    void UpdateHelp();

    Kind m_kind;
    std::vector<CKSQtPage*> m_pages;
    QTabWidget* m_pTabs = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pWizardTitle = nullptr;
    QCheckBox* m_pPin = nullptr;
    std::vector<QPushButton*> m_buttons;
    bool m_bFinishAllowed = false;
    bool m_bClosing = false;
};

// The modal runner of CKSSheet on Qt: answers IDOK or IDCANCEL, 0 without pages
// or without a QApplication.
INT_PTR RunQtSheet(class CKSSheet& sheet);

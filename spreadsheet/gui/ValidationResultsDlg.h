// CValidationResultsDlg: the modeless window that lists what the validation of a
// point sheet found, with a progress bar; and ValidatePoints, the grid view's run of
// the validation through it.
#pragma once

#include "SheetOwner.h"
#include "afx/afx.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <memory>

class CPointSheet;
class QProgressBar;
class QPushButton;

constexpr UINT IDD_VALIDATION_RESULTS = 11004;
constexpr UINT IDC_VALIDATION_PROGRESS = 11039;
constexpr UINT IDC_VALIDATION_RESULTS = 11040;

// The findings' edit; nothing of its own.
class CResultsEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
};

class CValidationResultsDlg : public QDialog {
    Q_OBJECT
public:
    // Creates the window at once (hidden until the view shows it).
    explicit CValidationResultsDlg(QWidget* view);
    ~CValidationResultsDlg() override;

    // Makes the window again when Exit or close destroyed it; empty findings,
    // progress step 1 at position 0.
    void Reset();
    // Adds text at the end of the findings ("\r\n" ends a line).
    void AppendText(const CString& text);
    // The window exists (not yet closed by Exit or its close box).
    bool HasWindow() const { return m_bWindow; }

    CResultsEdit* GetResults() const { return m_pResults; }
    QProgressBar* GetProgressBar() const { return m_pProgress; }
    // The progress bar as the caller drives it: range, step, step it.
    CSheetProgress& Progress() { return m_progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct CBarProgress : CSheetProgress {
        QProgressBar* bar = nullptr;
        int step = 1;
        void SetRange32(int low, int high) override;
        void SetStep(int s) override { step = s; }
        void StepIt() override;
        void SetPos(int pos) override;
    };
    void OnInitDialog();
    // Empties the findings and destroys the window; the object stays.
    void OnClose();

    QWidget* m_pParent;
    CResultsEdit* m_pResults = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pExit = nullptr;
    CBarProgress m_progress;
    bool m_bWindow = false;
};

// The grid view's validation: an empty store is valid and opens nothing. Otherwise the
// dialog is made (first time) or reset, the model checks every point into it with the
// progress stepped per point; when all passed the dialog is deleted, else shown.
// True when every point passed.
bool ValidatePoints(CPointSheet& sheet, std::unique_ptr<CValidationResultsDlg>& dialog, QWidget* view);

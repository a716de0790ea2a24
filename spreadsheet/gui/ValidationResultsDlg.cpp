// The validation results window and the validation run of the grid view.
#include "ValidationResultsDlg.h"

#include "FWGridDoc.h"
#include "GridellaGuiStrings.h"
#include "PointSheet.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace {
// The edge the window keeps around its controls, and the gap above the button.
constexpr int kMargin = 10;
constexpr int kButtonGap = 20;
}  // namespace

void CValidationResultsDlg::CBarProgress::SetRange32(int low, int high)
{
    if (bar)
        bar->setRange(low, high);
}

void CValidationResultsDlg::CBarProgress::StepIt()
{
    if (!bar)
        return;
    // As the common control does: past the end it starts again from the bottom.
    int next = bar->value() + step;
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());
    bar->setValue(next);
}

void CValidationResultsDlg::CBarProgress::SetPos(int pos)
{
    if (bar)
        bar->setValue(pos);
}

CValidationResultsDlg::CValidationResultsDlg(QWidget* view) : QDialog(view), m_pParent(view)
{
    AddGridellaGuiStrings();
    setObjectName(QString("Dialog%1").arg(IDD_VALIDATION_RESULTS));
    setWindowTitle("Validation Results");
    setModal(false);
    setSizeGripEnabled(true);
    m_pResults = new CResultsEdit(this);
    m_pResults->setObjectName(QString::number(IDC_VALIDATION_RESULTS));
    m_pResults->setReadOnly(true);
    // A finding ends with the reason the user needs; a line wider than the window
    // wraps (at word boundaries, or anywhere in a long address) rather than running
    // out of sight past the right edge.
    m_pResults->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pResults->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(IDC_VALIDATION_PROGRESS));
    m_pProgress->setTextVisible(false);
    m_pExit = new QPushButton("Exit", this);
    m_pExit->setObjectName(QString::number(IDCANCEL));
    m_pExit->setAutoDefault(false);
    connect(m_pExit, &QPushButton::clicked, this, [this] {
        // Exit posts the close; the window goes once the click is over.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    });
    m_progress.bar = m_pProgress;

    // The template's first layout; every resize after it keeps the rules below.
    m_pResults->setGeometry(kMargin, kMargin, 440, 200);
    m_pProgress->setGeometry(kMargin, 220, 440, 16);
    m_pExit->setGeometry(375, 256, 75, 24);
    resize(460, 290);
    setMinimumSize(200, 150);
    OnInitDialog();
    m_bWindow = true;
}

CValidationResultsDlg::~CValidationResultsDlg() = default;

void CValidationResultsDlg::OnInitDialog()
{
    m_pResults->clear();
    m_progress.SetStep(1);
    m_progress.SetPos(0);
}

void CValidationResultsDlg::Reset()
{
    if (!m_bWindow) {
        m_bWindow = true;
        OnInitDialog();
    }
    m_pResults->clear();
    m_progress.SetStep(1);
    m_progress.SetPos(0);
}

void CValidationResultsDlg::AppendText(const CString& text)
{
    QTextCursor cursor = m_pResults->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_pResults->setTextCursor(cursor);
    m_pResults->ensureCursorVisible();
    QString lines = ToQString(text);
    lines.replace("\r\n", "\n");
    m_pResults->insertPlainText(lines);
}

void CValidationResultsDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int cx = event->size().width(), cy = event->size().height();
    const QSize button = m_pExit->size();
    m_pExit->move(cx - kMargin - button.width(), cy - kMargin - button.height());
    const QRect bar = m_pProgress->geometry();
    const int barBottom = m_pExit->y() - kButtonGap;
    m_pProgress->setGeometry(bar.left(), barBottom - bar.height(), cx - kMargin - bar.left(), bar.height());
    const QRect results = m_pResults->geometry();
    m_pResults->setGeometry(results.left(), results.top(), cx - kMargin - results.left(),
                            std::max(0, m_pProgress->y() - kMargin - results.top()));
}

void CValidationResultsDlg::reject() { close(); }

void CValidationResultsDlg::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}

void CValidationResultsDlg::OnClose()
{
    m_pResults->clear();
    hide();
    m_bWindow = false;
}

bool ValidatePoints(CPointSheet& sheet, std::unique_ptr<CValidationResultsDlg>& dialog, QWidget* view)
{
    CPointStore* store = sheet.m_pDocument ? sheet.m_pDocument->GetPointStore() : nullptr;
    const int count = store ? store->GetCount() : 0;
    if (count == 0)
        return true;
    AddGridellaGuiStrings();
    if (!dialog)
        dialog = std::make_unique<CValidationResultsDlg>(view);
    else
        dialog->Reset();
    dialog->AppendText(GridellaString(IDS_VALIDATION_STARTED));
    dialog->Progress().SetRange32(0, count);
    sheet.ClearProtocolCache();
    bool valid = true;
    for (int i = 0; i < count; ++i) {
        CString findings;
        if (!sheet.ValidatePointAddress(i, findings))
            valid = false;
        if (!findings.IsEmpty())
            dialog->AppendText(findings);
        dialog->Progress().StepIt();
    }
    dialog->AppendText(GridellaString(IDS_VALIDATION_FINISHED));
    if (valid) {
        dialog.reset();
        return true;
    }
    dialog->show();
    dialog->raise();
    return false;
}

// The point sheet's view: the first load of the sheet, the save, and the progress
// bar the store drives.
#include "GridView.h"

#include "../FWGridDoc.h"
#include "../GridellaStrings.h"
#include "../PointStore.h"
#include "FWGridFrame.h"
#include "database/KSDB.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"

#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QVBoxLayout>

void CQtSheetProgress::SetRange32(int low, int high)
{
    m_pBar->setRange(low, high);
    m_pBar->setValue(low);
}

void CQtSheetProgress::StepIt()
{
    // The control wraps round at its end, as the progress control does.
    int next = m_pBar->value() + m_nStep;
    m_pBar->setValue(next > m_pBar->maximum() ? m_pBar->minimum() + (next - m_pBar->maximum()) : next);
}

void CQtSheetProgress::SetPos(int pos) { m_pBar->setValue(pos); }

CFWGridDlgView::CFWGridDlgView(CFWGridFrame* frame, CFWGridDoc* document)
    : QWidget(frame),
      m_pFrame(frame),
      m_pDocument(document),
      m_pSummary(new QLabel(this)),
      m_pProgressBar(new QProgressBar(this)),
      m_progress(m_pProgressBar)
{
    auto* layout = new QVBoxLayout(this);
    m_pSummary->setAlignment(Qt::AlignCenter);
    m_pSummary->setAutoFillBackground(true);
    layout->addWidget(m_pSummary, 1);
    m_pProgressBar->setObjectName("progress");
    m_pProgressBar->setTextVisible(false);
    layout->addWidget(m_pProgressBar);
    setMinimumSize(480, 320);
    Refresh();
}

CFWGridDlgView::~CFWGridDlgView() = default;

void CFWGridDlgView::InitialUpdate()
{
    if (m_pDocument->GetPointStore())
        return;
    CPointStore* store = m_pDocument->CreatePointStore();
    store->LoadPoints(&m_progress);
    GetOpenSheetRegistry().Register(m_pDocument->m_dwSheetKey, store);
    m_pFrame->SetLoaded();
    SendHostMessage(AfxGetMainHostWindow(), NMCRITICALSTATE, 0, 0);
    Refresh();
}

bool CFWGridDlgView::OnCommand(UINT id) { return false; }

bool CFWGridDlgView::Validate() { return true; }

bool CFWGridDlgView::Save()
{
    CPointStore* store = m_pDocument->GetPointStore();
    if (!store)
        return false;
    UINT status = store->SavePoints(&m_progress);
    if (status != KSDB_OK) {
        CString text;
        if (!KSDBGetErrCodeMessage(text, status))
            text.Format("Database error %u", status);
        GetUiServices().MessageBox(text, GridellaString(IDS_SAVE_PROBLEM), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (!store->GetSaveAccepted())
        return false;
    m_pDocument->SetModifiedFlag(FALSE);
    m_pFrame->NotifyHost(APPN_SAVED, nullptr);
    Refresh();
    return true;
}

void CFWGridDlgView::SetReadOnly(bool readOnly)
{
    QPalette colours = m_pSummary->palette();
    colours.setColor(QPalette::Window, palette().color(readOnly ? QPalette::Button : QPalette::Base));
    m_pSummary->setPalette(colours);
}

void CFWGridDlgView::Refresh()
{
    CPointStore* store = m_pDocument ? m_pDocument->GetPointStore() : nullptr;
    m_pSummary->setText(store ? QString("%1 points").arg(store->GetCount()) : QString("Loading points..."));
}

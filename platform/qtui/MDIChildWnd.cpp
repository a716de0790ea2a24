// The editor frame's window life: creation inside the host's MDI area, the close
// checks and the closing notice, and destruction.
#include "MDIChildWnd.h"

#include "HostWindow.h"
#include "QtText.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

CMDIChildWnd::CMDIChildWnd(DWORD_PTR userData, AppNotifyCallback callback)
    : m_callback(callback), m_userData(userData)
{
}

CMDIChildWnd::~CMDIChildWnd() = default;

CMDIChildWnd* CMDIChildWnd::OfferToHost(CHostWindow* hostContext, CZELSimple* record, CMDIChildWnd* frame)
{
    if (!frame)
        return nullptr;
    if (!record) {
        frame->DestroyWindow();
        return nullptr;
    }
    frame->SetRecord(record);
    CHostWindow* host = hostContext ? hostContext : AfxGetMainHostWindow();
    SendHostMessage(host, MICREATECHILD, reinterpret_cast<WPARAM>(record), reinterpret_cast<LPARAM>(frame));
    if (record->accepted)
        return frame;
    frame->DestroyWindow();
    return nullptr;
}

bool CMDIChildWnd::CreateChild(QMdiArea* area)
{
    if (!area || IsWindowCreated())
        return false;
    if (OnCreate() == -1)
        return false;
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(this);
    area->addSubWindow(sub);
    m_pSubWindow = sub;
    sub->show();
    return true;
}

int CMDIChildWnd::NotifyHost(int code, void* payload)
{
    if (!m_callback)
        return 0;
    SAppNotice notice{this, m_userData, payload};
    return m_callback(code, &notice);
}

void CMDIChildWnd::SetWindowText(const CString& text) { setWindowTitle(ToQString(text)); }

CString CMDIChildWnd::GetWindowText() const { return FromQString(windowTitle()); }

bool CMDIChildWnd::CloseFrame()
{
    if (m_pSubWindow)
        return m_pSubWindow->close();
    return close();
}

void CMDIChildWnd::DestroyWindow()
{
    m_bClosed = true;
    if (QMdiSubWindow* sub = m_pSubWindow.data()) {
        // The sub-window owns the frame: deleting it deletes this.
        m_pSubWindow = nullptr;
        delete sub;
        return;
    }
    delete this;
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    // The sub-window asks its frame first; a frame closed by itself closes the
    // sub-window too. Either way the host hears APPN_CLOSING once.
    if (m_bClosed) {
        event->accept();
        return;
    }
    if (!CanCloseFrame()) {
        event->ignore();
        return;
    }
    m_bClosed = true;
    NotifyHost(APPN_CLOSING);
    event->accept();
    if (m_pSubWindow)
        m_pSubWindow->deleteLater();
    else
        deleteLater();
}

// CMDIChildWnd: the frame of one editor window. A plug-in's frame derives from it;
// the host makes its window with CreateChild, inside the host's MDI area.
#pragma once

#include "EditorPlugin.h"
#include "afx/afx.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;
class QCloseEvent;

class CMDIChildWnd : public QMainWindow {
    Q_OBJECT
public:
    // The window does not exist until the host calls CreateChild.
    explicit CMDIChildWnd(DWORD_PTR userData = 0, AppNotifyCallback callback = nullptr);
    ~CMDIChildWnd() override;
    CMDIChildWnd(const CMDIChildWnd&) = delete;
    CMDIChildWnd& operator=(const CMDIChildWnd&) = delete;

    // The handshake of every plug-in's CreateAppWindow: keeps the record in the frame
    // and sends "MICREATECHILD" (record, frame) to the host, which creates the window
    // and sets record.accepted. Returns the frame when accepted; otherwise destroys it
    // and returns null. A null hostContext means the thread's main host window.
    static CMDIChildWnd* OfferToHost(CHostWindow* hostContext, CZELSimple* record, CMDIChildWnd* frame);

    // Runs the creation handler (document, view, bars), then adds the frame to the
    // area as a sub-window and shows it. False, with nothing added, when the handler
    // fails or the window exists already; the frame object is then still the caller's.
    bool CreateChild(QMdiArea* area);
    bool IsWindowCreated() const { return !m_pSubWindow.isNull(); }
    QMdiSubWindow* GetSubWindow() const { return m_pSubWindow.data(); }

    // Calls the host callback with {this, userData, payload}; 0 without a callback.
    int NotifyHost(int code, void* payload = nullptr);
    AppNotifyCallback GetCallback() const { return m_callback; }
    DWORD_PTR GetUserData() const { return m_userData; }

    // The host's record of this window; not owned.
    CZELSimple* GetRecord() const { return m_pRecord; }
    void SetRecord(CZELSimple* pRecord) { m_pRecord = pRecord; }

    // The window text in the suite's bytes; the sub-window shows it as its title.
    void SetWindowText(const CString& text);
    CString GetWindowText() const;

    // Closes the window as its close box does: the close checks, then APPN_CLOSING,
    // then the frame is destroyed (once control is back in the event loop). False
    // when the checks keep the window open.
    bool CloseFrame();
    // Destroys the window, if it exists, and the frame without asking or telling
    // anyone: for a frame the host did not accept. The frame is gone on return.
    void DestroyWindow();

protected:
    // The creation handler: 0 on success, -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // The frame's close checks (unsaved work, a running load); false keeps it open.
    virtual bool CanCloseFrame() { return true; }

    void closeEvent(QCloseEvent* event) override;

private:
    AppNotifyCallback m_callback = nullptr;
    DWORD_PTR m_userData = 0;
    CZELSimple* m_pRecord = nullptr;
    QPointer<QMdiSubWindow> m_pSubWindow;
    bool m_bClosed = false;
};

// CMainFrame: commands, the tray icon and the window's minimised state.
#include "MainFrame.h"

#include "FilterLevelDlg.h"
#include "LogDocument.h"
#include "qtui/QtText.h"
#include "LogServer.h"
#include "LogView.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>

// Builds the viewer's window and joins the document's server to Qt's event loop. Menu, toolbar and
// tray commands act on the document, and the view shows its records. SocketWatcher and ResumeTimer
// hand out callbacks that hold the frame's pointer; the server uses them to ask for read
// notifications and delayed resumes, and the frame calls back into the server when they fire. The
// destructor clears both callbacks, so the document must outlive the frame.
QIcon TracewellIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2E, 0x5E, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 28, 28, 5, 5);
    painter.setPen(QPen(Qt::white, 2));
    for (int y = 10; y <= 22; y += 6)
        painter.drawLine(8, y, 24, y);
    return QIcon(pixmap);
}

// The view is a child widget, deleted by the base class after this class's own destructor has run.
// Its destructor still calls the document, one more reason why the document must live longer.
CMainFrame::CMainFrame(CKestrineTracewellDoc& doc, bool trayAvailable, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_view(new CKestrineTracewellView(doc, this)), m_trayAvailable(trayAvailable)
{
    setWindowTitle("Tracewell");
    setWindowIcon(TracewellIcon());
    setCentralWidget(m_view);
    CreateActions();
    m_listenState = new QLabel(this);
    statusBar()->addPermanentWidget(m_listenState);
    statusBar()->showMessage("Ready");
    if (m_trayAvailable)
        CreateTrayIcon();
    resize(780, 460);
}

CMainFrame::~CMainFrame()
{
    // Both callbacks capture this frame and one uses m_notifiers, so the server must let go of
    // them before the members are destroyed. There is nothing to clear if no server was started.
    if (auto* server = m_doc.GetServer()) {
        server->SetSocketWatcher({});
        server->SetResumeTimer({});
    }
}

void CMainFrame::CreateActions()
{
    QMenu* file = menuBar()->addMenu("&File");
    m_exitAction = file->addAction("E&xit", qApp, &QApplication::quit);

    QMenu* log = menuBar()->addMenu("&Log");
    QAction* empty = log->addAction("&Empty Log", this, &CMainFrame::OnEmptyLog);
    empty->setStatusTip("Empties the current log");
    QAction* filter = log->addAction("&Filter", this, &CMainFrame::OnFilter);
    filter->setStatusTip("Filter the Log");

    QMenu* help = menuBar()->addMenu("&Help");
    QAction* topics = help->addAction("&Help Topics", this, [this] {
        QMessageBox::information(this, "Tracewell",
                                 "Tracewell lists the log records that the suite's programs send it.\n"
                                 "Log > Filter chooses the levels shown; Log > Empty Log clears the list.\n"
                                 "Every record is also written to the day's file dd-mm-yyyy.log.");
    });
    topics->setShortcut(QKeySequence::HelpContents);
    m_aboutAction = help->addAction("&About Tracewell...", this, &CMainFrame::OnAbout);

    // These commands get a shortcut but no menu or toolbar entry.
    const struct {
        QKeySequence keys;
        void (CMainFrame::*handler)();
    } kDocumentKeys[] = {
        {QKeySequence::New, &CMainFrame::OnFileNew},
        {QKeySequence::Open, &CMainFrame::OnFileOpen},
        {QKeySequence::Save, &CMainFrame::OnFileSave},
    };
    for (const auto& k : kDocumentKeys) {
        auto* action = new QAction(this);
        action->setShortcut(k.keys);
        connect(action, &QAction::triggered, this, k.handler);
        // A shortcut works only once its action belongs to a widget, so without this line the keys
        // would do nothing.
        addAction(action);
    }

    // Menu and toolbar share the same action objects, so an icon set here serves both.
    m_aboutAction->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    empty->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    filter->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QToolBar* toolbar = addToolBar("Standard");
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addAction(m_aboutAction);
    toolbar->addAction(empty);
    toolbar->addAction(filter);
}

void CMainFrame::CreateTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(TracewellIcon(), this);
    m_trayIcon->setToolTip("Tracewell");
    auto* menu = new QMenu(this);
    menu->addAction("&About Tracewell", this, &CMainFrame::OnAbout);
    menu->addAction("E&xit", qApp, &QApplication::quit);
    m_trayIcon->setContextMenu(menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &CMainFrame::OnTrayActivated);
    m_trayIcon->show();
}

// Keeps at most one notifier per descriptor. Any call first retires the one in place; with watch
// true a new one follows, with false the descriptor is left unwatched. Asking to stop watching an
// unknown descriptor does nothing.
std::function<void(int fd, bool watch)> CMainFrame::SocketWatcher()
{
    return [this](int fd, bool watch) {
        auto it = m_notifiers.find(fd);
        if (it != m_notifiers.end()) {
            // The notifier may be the one whose signal is running: let it go later.
            it->second->setEnabled(false);
            it->second->deleteLater();
            // Leaves the map at once although the object lives until the event loop deletes it, so
            // the same descriptor number can be stored again right away.
            m_notifiers.erase(it);
        }
        if (!watch)
            return;
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        // The server is looked up on every signal rather than captured, so a notifier never holds
        // a pointer to a server that has gone.
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] {
            if (CLogServerThread* server = m_doc.GetServer())
                server->OnReadable(fd);
        });
        m_notifiers[fd] = notifier;
    };
}

std::function<void(int ms)> CMainFrame::ResumeTimer()
{
    return [this](int ms) {
        // With the frame as context, a shot still pending when the frame is destroyed never fires.
        QTimer::singleShot(ms, this, [this] {
            if (CLogServerThread* server = m_doc.GetServer())
                server->ResumeAccepting();
        });
    };
}

void CMainFrame::ShowListenState()
{
    CLogServerThread* server = m_doc.GetServer();
    if (!server)
        return;
    // Port 0 means that no socket is listening, and the error text then says why.
    if (server->GetPort() == 0) {
        m_listenState->setText(QString("Not listening: %1").arg(ToQString(server->GetListenError())));
        return;
    }
    m_listenState->setText(
        QString("Listening on %1 port %2").arg(ToQString(server->GetBoundAddress())).arg(server->GetPort()));
}

QString CMainFrame::GetListenText() const { return m_listenState->text(); }

void CMainFrame::OnEmptyLog() { m_doc.OnEmptyLog(); }

void CMainFrame::OnFileOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, "Open", QString(), "Tracewell log (*.*)");
    // An empty path means the dialog was cancelled, which is no error and gives no warning.
    if (!path.isEmpty() && !LoadLog(path))
        QMessageBox::warning(this, "Tracewell", QString("%1 is not a complete Tracewell log.").arg(path));
}

void CMainFrame::OnFileSave()
{
    const QString path = QFileDialog::getSaveFileName(this, "Save As", QString(), "Tracewell log (*.*)");
    if (!path.isEmpty() && !SaveLog(path))
        QMessageBox::warning(this, "Tracewell", QString("%1 could not be written.").arg(path));
}

// Returns false for a file that cannot be opened as well as for one that Serialize rejects by
// throwing; the caller shows one message for both.
bool CMainFrame::LoadLog(const QString& path)
{
    try {
        CFile file(path.toLocal8Bit().constData(), CFile::modeRead);
        // Declared after the file, so it is destroyed first, while the file it refers to still
        // exists.
        CArchive ar(&file, CArchive::load);
        m_doc.Serialize(ar);
        return true;
    } catch (CException* e) {
        // These exceptions are thrown as pointers, and whoever catches one must free it through
        // Delete.
        e->Delete();
        return false;
    }
}

bool CMainFrame::SaveLog(const QString& path)
{
    try {
        CFile file(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        // Closing writes out what the archive still buffers. Done inside the try, a failure at
        // this last step also returns false instead of passing for a saved log.
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

void CMainFrame::OnFilter()
{
    // The dialog starts from the mask in force; cancelling leaves it untouched.
    CFilterLevelDlg dialog(m_doc.GetLevelMask(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_doc.SetLevelMask(dialog.GetLevelMask());
}

void CMainFrame::OnAbout()
{
    QMessageBox::about(this, "About Tracewell",
                       QString("Tracewell version %1\nThe log viewer of the Vantrel suite.").arg(KS_VERSION));
}

void CMainFrame::OnTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        RestoreFromTray();
    else if (reason == QSystemTrayIcon::DoubleClick)
        OnAbout();
}

void CMainFrame::RestoreFromTray()
{
    // The window may be both hidden and minimised. It has to be shown before it can be raised and
    // given the focus.
    showNormal();
    raise();
    activateWindow();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_trayAvailable)
        return;
    // Only with a tray icon to bring it back may a minimised window leave view.
    if (isMinimized())
        QTimer::singleShot(0, this, [this] {
            // The hiding waits until the state change has been handled. The window may have been
            // restored by then, so the state is checked again; otherwise a window just brought
            // back would vanish.
            if (isMinimized())
                hide();
        });
}

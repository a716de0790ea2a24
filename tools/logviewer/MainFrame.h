// CMainFrame: the viewer's window with its menu, toolbar, status bar and tray icon.
#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <memory>

class CKestrineTracewellDoc;
class CKestrineTracewellView;
class QLabel;
class QSocketNotifier;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // trayAvailable: whether the desktop shows tray icons; only then does
    // minimising hide the window, since otherwise nothing could bring it back.
    CMainFrame(CKestrineTracewellDoc& doc, bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable(),
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    CKestrineTracewellView* GetView() const { return m_view; }
    // Connects the document's server sockets to the event loop.
    std::function<void(int fd, bool watch)> SocketWatcher();
    // Resumes the server's accepting after a pause, from the event loop.
    std::function<void(int ms)> ResumeTimer();
    // Where the viewer listens, or why it cannot, in a field of the status bar
    // that passing menu and toolbar tips never replace.
    void ShowListenState();
    QString GetListenText() const;

    void OnEmptyLog();
    // The document commands, reached only by Ctrl+N, Ctrl+O and Ctrl+S.
    void OnFileNew() { OnEmptyLog(); }
    void OnFileOpen();
    void OnFileSave();
    bool LoadLog(const QString& path);
    bool SaveLog(const QString& path);
    void OnFilter();
    void OnAbout();
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);

protected:
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateTrayIcon();
    void RestoreFromTray();

    CKestrineTracewellDoc& m_doc;
    CKestrineTracewellView* m_view;
    bool m_trayAvailable;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_exitAction = nullptr;
    QLabel* m_listenState = nullptr;
    std::map<int, QSocketNotifier*> m_notifiers;
};

// The program's icon, drawn rather than loaded so the program needs no files beside it.
QIcon TracewellIcon();

// Tracewell: receives the suite's log records over TCP, lists and filters them and
// keeps them in daily files.
#include "LogDocument.h"
#include "LogServer.h"
#include "MainFrame.h"
#include "TracewellSettings.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 1;
    (void)!write(g_quitPipe[1], &byte, 1);
}

// A termination signal (logout, kill, Ctrl+C) ends the program as Exit does, so
// the senders get their closing record and the queued lines reach the file.
void QuitOnSignals(QApplication& app)
{
    if (pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QApplication::quit);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[])
{
    // A sender that vanishes mid-write must not end the viewer.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tracewell");
    QApplication::setOrganizationName("Kestrine Solutions");
    QApplication::setApplicationVersion(KS_VERSION);
    QuitOnSignals(app);

    CKestrineTracewellDoc doc;
    CMainFrame frame(doc);
    doc.StartServer(LoadTracewellSettings(), frame.SocketWatcher(), frame.ResumeTimer());
    frame.ShowListenState();
    frame.show();
    // The frame goes first when main returns, then the document closes every
    // sender and writes what is still queued.
    return app.exec();
}

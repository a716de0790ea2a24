// Tracewell: receives the suite's log records over TCP, lists and filters them and
// keeps them in daily files.
#include "LogDocument.h"
#include "LogServer.h"
#include "MainFrame.h"
#include "TracewellSettings.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A sender that vanishes mid-write must not end the viewer.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tracewell");
    QApplication::setOrganizationName("Kestrine Solutions");
    QApplication::setApplicationVersion(KS_VERSION);

    CKestrineTracewellDoc doc;
    CMainFrame frame(doc);
    doc.StartServer(LoadTracewellSettings(), frame.SocketWatcher());
    frame.ShowListenState();
    frame.show();
    const int rc = app.exec();
    // The frame goes first, then the document closes every sender and writes
    // what is still queued.
    return rc;
}

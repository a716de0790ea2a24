// Shiploft: downloads a prepared configuration folder to one text panel over a
// serial port, without the engineering environment.
#include "PanelDownloadDlg.h"

#include "qtui/QtProgram.h"
#include "toolmere/FileUtils.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <cstdio>

// Answers --help, refuses any other argument with exit code 2, and without arguments runs the
// dialog until it is closed. The first argument decides, before QApplication exists, so help needs
// no display. Scope and dialog are made after the application and destroyed before it. The exit
// code is 0 however a download ended.
int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: Shiploft\n"
                      "Downloads a prepared configuration folder (firmware, protocol and database files)\n"
                      "to one text panel over a serial port. The dialog reads ShiploftConfig.csv from the\n"
                      "current folder when it is there: one line 'folder,panel id,panel model', the folder\n"
                      "relative to the program's own folder. Firmware files (LowA.frm, MidB.frm, ...) are\n"
                      "taken from the current folder.");
            return 0;
        }
        std::fprintf(stderr, "Shiploft: unknown option %s (see --help)\n", argv[i]);
        return 2;
    }
    // A write to a pipe or socket whose other end is gone now fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Shiploft");
    QApplication::setOrganizationName("Kestrine Solutions");
    CQtProgramScope scope;
    CPanelDownloadDlg dialog(GetPathFromFullPath(QCoreApplication::applicationFilePath().toLocal8Bit().constData()));
    dialog.exec();
    return 0;
}

// vantrel [<project>]: the main window, run until it closes.
#include "GuiCommands.h"
#include "GuiSession.h"
#include "MainWindow.h"
#include "ShownAnnouncer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int ShowHostWindow(const std::string& project)
{
    CGuiSession session;
    if (!session.IsReady()) {
        std::fprintf(stderr, "vantrel: %s (see vantrel --help for the commands)\n", session.Error().GetString());
        return 1;
    }
    CHostMainWindow window;
    window.show();
    const bool quitWhenShown = QuitWhenShownWanted();
    if (!project.empty()) {
        // Opened once the window shows, so that a failure's message has its window.
        QTimer::singleShot(0, &window, [&window, project, quitWhenShown] {
            window.OpenProject(QString::fromLocal8Bit(project.c_str()));
            if (quitWhenShown)
                CShownAnnouncer::Announce(window);
        });
    } else if (quitWhenShown) {
        CShownAnnouncer::Announce(window);
    }
    return QApplication::exec();
}

// The anchor of vantrel's start-up benchmark: a plain Qt program with a main window and a
// small tree, which says "shown" once its window is on the screen and then quits, as
// vantrel does with KS_QUIT_WHEN_SHOWN.
#include "PlainWindow.h"
#include "ShownAnnouncer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto window = MakePlainWindow();
    window->show();
    CShownAnnouncer::Announce(*window);
    return QApplication::exec();
}

// Helpers of the GUI tests: one QApplication for the program, screenshots into the
// build folder, and actions run on a modal dialog once it is showing.
#pragma once

#include "qtui/ToolIcons.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kstest {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        auto* created = new QApplication(argc, argv);
        QApplication::setApplicationName("Vantrel");
        return created;
    }();
    return *app;
}

// Writes <build>/screenshots/<name>.png; returns the path written ("" on failure).
inline QString SaveScreenshot(QWidget* widget, const char* binaryDir, const QString& name)
{
    const QString folder = QString::fromUtf8(binaryDir) + "/screenshots";
    QDir().mkpath(folder);
    widget->show();
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    return widget->grab().save(path) ? path : QString();
}

// Runs `action` on the next modal widget other than `except` once it is showing.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* except = nullptr)
{
    auto* timer = new QTimer(&App());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, except] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == except || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Lets the event loop run until the condition holds (true) or the time is up (false):
// timers fire late on a loaded machine.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QTest::qWait(10);
    }
    return true;
}

template <class T = QWidget>
T* Find(QWidget* root, const QString& name)
{
    return root ? root->findChild<T*>(name) : nullptr;
}

inline void Click(QWidget* root, const QString& buttonName)
{
    if (auto* button = Find<QAbstractButton>(root, buttonName))
        button->click();
}

// What is wrong with a toolbar's buttons, one line each; empty when every button
// shows a drawn picture of ToolIcons.h of its own (no two alike), carries its
// command id as its object name and keeps its tool tip and status text.
inline std::vector<std::string> ToolBarButtonFaults(const QToolBar* bar)
{
    std::vector<std::string> faults;
    std::vector<QImage> drawn;
    for (int icon = 0; icon < kToolIconCount; ++icon)
        drawn.push_back(ToolIcon(static_cast<EToolIcon>(icon)).pixmap(bar->iconSize()).toImage());
    std::vector<QImage> pictures;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        const std::string name = action->objectName().toStdString();
        if (name.empty() || action->objectName().toUInt() == 0)
            faults.push_back("a button without its command id");
        if (action->toolTip().isEmpty() || action->statusTip().isEmpty())
            faults.push_back(name + ": no tool tip or status text");
        const QImage picture = action->icon().pixmap(bar->iconSize()).toImage();
        bool ink = false;
        for (int y = 0; y < picture.height() && !ink; ++y)
            for (int x = 0; x < picture.width() && !ink; ++x)
                ink = qAlpha(picture.pixel(x, y)) != 0;
        if (!ink)
            faults.push_back(name + ": no picture");
        else if (std::find(drawn.begin(), drawn.end(), picture) == drawn.end())
            faults.push_back(name + ": not one of the drawn pictures");
        for (const QImage& other : pictures)
            if (ink && other == picture)
                faults.push_back(name + ": the picture of another button");
        pictures.push_back(picture);
    }
    return faults;
}

}  // namespace kstest

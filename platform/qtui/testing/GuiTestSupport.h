// Helpers of the GUI tests: one QApplication for the program, screenshots into the
// build folder, and actions run on a modal dialog once it is showing.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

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

}  // namespace kstest

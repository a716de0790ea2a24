// The Qt application of a command that draws without a window (pictures, printed
// pages): offscreen unless QT_QPA_PLATFORM says otherwise, and Qt's own notes kept
// out of the command's one-line errors.
#pragma once

#include <QGuiApplication>

#include <memory>

// A new application, or none when one runs already. Pictures need only a
// QGuiApplication; printed pages and pages with widgets a QApplication.
template <class App>
inline std::unique_ptr<App> StartOffscreenApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "vantrel";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<App> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<App>(argc, argv);
    return app;
}

// The Qt application of a command that draws without a window (pictures, printed
// pages): offscreen unless QT_QPA_PLATFORM says otherwise, and Qt's own notes kept
// out of the command's one-line errors.
#pragma once

#include <QApplication>

#include <memory>

// A new application, or none when one runs already.
inline std::unique_ptr<QApplication> StartOffscreenApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "vantrel";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    return app;
}

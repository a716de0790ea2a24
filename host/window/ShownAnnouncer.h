// For scripted runs and the start-up benchmark: a program run with KS_QUIT_WHEN_SHOWN set
// prints "shown" on standard output once its window is on the screen and painted, then quits.
// Header only and Qt only, so that a plain Qt program measured beside vantrel says it alike.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline bool QuitWhenShownWanted()
{
    const char* value = std::getenv("KS_QUIT_WHEN_SHOWN");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Waits for the window's first expose, then paints the whole window once more (so that
// whatever the expose left to a later update is on the screen too), says so and quits.
class CShownAnnouncer : public QObject {
public:
    // Call after the window was shown and its contents are in place.
    static void Announce(QWidget& window)
    {
        QWindow* handle = window.windowHandle();
        if (handle && handle->isExposed()) {
            Later(window);
            return;
        }
        if (!handle)
            return;
        // Owned by the window's handle: it goes with the window if no expose ever comes.
        handle->installEventFilter(new CShownAnnouncer(window, handle));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* handle = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && handle->isExposed() && m_window) {
            handle->removeEventFilter(this);
            Later(*m_window);
            deleteLater();
        }
        return false;
    }

private:
    CShownAnnouncer(QWidget& window, QObject* owner) : QObject(owner), m_window(&window) {}

    // Queued behind the expose's own painting.
    static void Later(QWidget& window)
    {
        QPointer<QWidget> alive = &window;
        QMetaObject::invokeMethod(
            &window,
            [alive] {
                if (!alive)
                    return;
                alive->repaint();
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> m_window;
};

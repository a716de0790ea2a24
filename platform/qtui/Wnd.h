// CWnd: the window handle that the suite's interfaces pass around (a parent, a
// host window), over a Qt widget. Non-GUI headers only forward-declare it.
#pragma once

#include <QPointer>
#include <QWidget>

class CWnd {
public:
    // The one CWnd of a widget, made on first use and freed with the widget; null
    // for a null widget.
    static CWnd* FromHandle(QWidget* pWidget);
    // The widget, or null once it is gone.
    QWidget* GetSafeHwnd() const { return m_pWidget.data(); }

private:
    friend class CWndAttachment;
    explicit CWnd(QWidget* pWidget) : m_pWidget(pWidget) {}
    QPointer<QWidget> m_pWidget;
};

// The widget behind a CWnd, null for null.
inline QWidget* WidgetOf(const CWnd* pWnd) { return pWnd ? pWnd->GetSafeHwnd() : nullptr; }

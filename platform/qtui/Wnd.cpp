// CWnd attached to its widget as a child object, so it lives exactly as long.
#include "Wnd.h"

class CWndAttachment : public QObject {
public:
    explicit CWndAttachment(QWidget* pWidget) : QObject(pWidget), m_wnd(pWidget) { setObjectName("CWnd"); }
    CWnd m_wnd;
};

CWnd* CWnd::FromHandle(QWidget* pWidget)
{
    if (!pWidget)
        return nullptr;
    auto* attachment = pWidget->findChild<CWndAttachment*>(QStringLiteral("CWnd"), Qt::FindDirectChildrenOnly);
    if (!attachment)
        attachment = new CWndAttachment(pWidget);  // owned by the widget
    return &attachment->m_wnd;
}

// CMenuBuilder.
#include "MenuBuilder.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// Lends an editor's sub-menus to the main window's menu bar and takes them back. RemoveMenus
// serves the frame's end, the destructor and a repeated MakeMenu alike, so one builder holds the
// menus of one frame at a time.
CMenuBuilder::~CMenuBuilder() { RemoveMenus(); }

bool CMenuBuilder::MakeMenu(CMenu* pMenu, CWnd* pFrame)
{
    RemoveMenus();
    QWidget* frame = WidgetOf(pFrame);
    if (!pMenu || !frame)
        return false;
    auto* mainWindow = qobject_cast<QMainWindow*>(frame->window());
    if (!mainWindow)
        return false;
    m_pBar = mainWindow->menuBar();
    for (QAction* item : pMenu->actions()) {
        if (QMenu* sub = item->menu())
            m_actions.append(m_pBar->addMenu(sub));
    }
    if (m_actions.isEmpty())
        return false;
    // With the bar as context object, the connection also ends when the bar is destroyed.
    m_frameWatch = QObject::connect(frame, &QObject::destroyed, m_pBar, [this] { RemoveMenus(); });
    return true;
}

bool CMenuBuilder::ActivateMenu(int nIndex)
{
    // An entry turns null when its action is deleted, but the others keep their index.
    if (!m_pBar || nIndex < 0 || nIndex >= m_actions.size() || !m_actions[nIndex])
        return false;
    m_pBar->setActiveAction(m_actions[nIndex]);
    return true;
}

void CMenuBuilder::RemoveMenus()
{
    QObject::disconnect(m_frameWatch);
    if (m_pBar) {
        for (const QPointer<QAction>& action : m_actions) {
            if (action)
                m_pBar->removeAction(action);
        }
    }
    m_actions.clear();
}

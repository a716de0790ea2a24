// CMenuBuilder: merges an editor's menus into the menu bar of the host's main
// window for as long as the editor's frame lives, and opens one of them on request
// (a lone Alt key in the editor).
#pragma once

#include "Wnd.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;

using CMenu = QMenu;

class CMenuBuilder {
public:
    CMenuBuilder() = default;
    ~CMenuBuilder();
    CMenuBuilder(const CMenuBuilder&) = delete;
    CMenuBuilder& operator=(const CMenuBuilder&) = delete;

    // Each sub-menu of pMenu becomes a menu of the menu bar of pFrame's main window,
    // removed again when the frame is destroyed (or the builder is). False when the
    // frame has no main window with a menu bar or the menu has no sub-menus.
    bool MakeMenu(CMenu* pMenu, CWnd* pFrame);
    // Opens the merged menu at that index (0 = the first); false when there is none.
    bool ActivateMenu(int nIndex);

    int GetMenuCount() const { return static_cast<int>(m_actions.size()); }

private:
    void RemoveMenus();

    QPointer<QMenuBar> m_pBar;
    QList<QPointer<QAction>> m_actions;
    // The watch on the frame's end; cut when the builder goes first (a member of
    // that very frame is destroyed before the frame's destroyed signal).
    QMetaObject::Connection m_frameWatch;
};

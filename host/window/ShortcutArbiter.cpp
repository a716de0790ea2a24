// The host's commands give up the keys that the focused editor binds itself. Two
// actions with one key in reach of the focus are ambiguous to Qt, which then runs
// neither; as in a frame window of the suite's platform, the child's accelerators
// come first while it has the focus.
#include "ShortcutArbiter.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <set>

CShortcutArbiter::CShortcutArbiter(QWidget* host, QMdiArea* area) : QObject(host), m_pArea(area)
{
    for (QAction* action : host->findChildren<QAction*>())
        if (!action->shortcuts().isEmpty())
            m_commands.push_back({action, action->shortcuts()});
    connect(area, &QMdiArea::subWindowActivated, this, [this] { Update(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
}

QWidget* CShortcutArbiter::FocusedEditor() const
{
    QMdiSubWindow* sub = m_pArea ? m_pArea->activeSubWindow() : nullptr;
    QWidget* frame = sub ? sub->widget() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!frame || !focus)
        return nullptr;
    return frame == focus || frame->isAncestorOf(focus) ? frame : nullptr;
}

void CShortcutArbiter::Update()
{
    std::set<QKeySequence> taken;
    if (QWidget* editor = FocusedEditor())
        for (const QAction* action : editor->findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                taken.insert(key);
    for (const SCommand& command : m_commands) {
        if (!command.action)
            continue;
        QList<QKeySequence> keys;
        for (const QKeySequence& key : command.keys)
            if (!taken.count(key))
                keys.append(key);
        if (keys != command.action->shortcuts())
            command.action->setShortcuts(keys);
    }
}

QList<QKeySequence> CShortcutArbiter::OwnKeys(const QAction* action) const
{
    for (const SCommand& command : m_commands)
        if (command.action == action)
            return command.keys;
    return {};
}

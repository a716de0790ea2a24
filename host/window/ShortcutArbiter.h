// One command per key in the host window: a key that the active editor binds to a
// command of its own is that command's while the focus is in the editor, and the
// host's command of the same key gives the key up meanwhile.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QMdiArea;
class QWidget;

class CShortcutArbiter : public QObject {
    Q_OBJECT
public:
    // `host`: the window whose actions (all those it holds now, before any editor
    // joins it) are the host's commands; `area`: where the editors' frames sit.
    CShortcutArbiter(QWidget* host, QMdiArea* area);

    // Gives every key to one command, for the active editor and the focus as they
    // are now. Runs by itself when either changes.
    void Update();

    // The keys the host's action has while no editor takes any of them.
    QList<QKeySequence> OwnKeys(const QAction* action) const;

private:
    struct SCommand {
        QPointer<QAction> action;
        QList<QKeySequence> keys;
    };
    // The active editor's frame when the focus is inside it, else null.
    QWidget* FocusedEditor() const;

    QPointer<QMdiArea> m_pArea;
    std::vector<SCommand> m_commands;
};

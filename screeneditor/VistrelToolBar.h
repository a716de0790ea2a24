// CVistrelToolBar: a toolbar of the editor frame whose buttons are the frame's
// command actions; its tooltips and fly-by prompts come from the plug-in's own
// string table. The three bars' buttons are listed here in resource order.
#pragma once

#include <QToolBar>

#include <functional>
#include <span>

// A button's command id; 0 is a separator.
using ToolBarButtons = std::span<const unsigned>;

inline constexpr unsigned kMainToolBarId = 1000;
inline constexpr unsigned kAttributesToolBarId = 1024;
inline constexpr unsigned kPageToolBarId = 1039;

// The buttons of the resource of a toolbar, before the frame removes any.
ToolBarButtons ToolBarResource(unsigned toolBarId);

class CVistrelToolBar : public QToolBar {
    Q_OBJECT
public:
    using ActionOf = std::function<QAction*(unsigned command)>;

    explicit CVistrelToolBar(QWidget* parent = nullptr);
    // Loads the buttons of the resource: one action per command (from `action`),
    // separators where the resource has them.
    bool LoadToolBar(unsigned toolBarId, const ActionOf& action);
    // Deletes the button or separator at a position (separators count).
    void DeleteButton(int position);
    // The command ids in order, 0 for separators.
    std::vector<unsigned> Buttons() const;
};

// The image of a command's button: 23 x 23 pixels drawn here.
QIcon VistrelCommandIcon(unsigned command);

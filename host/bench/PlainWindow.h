// The anchor of the main window's benchmarks: a plain Qt main window with a tree of
// the large project's one panel, as the benchmark in a running application and the
// plain program started as a process both make it.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

inline std::unique_ptr<QMainWindow> MakePlainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    auto* tree = new QTreeWidget(window.get());
    auto* panel = new QTreeWidgetItem(tree, QStringList{"Large"});
    new QTreeWidgetItem(panel, QStringList{"Points"});
    window->setCentralWidget(tree);
    window->resize(1100, 760);
    return window;
}

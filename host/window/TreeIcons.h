// The project tree's icons, drawn here so that they need no files beside the
// program and look alike on every style.
#pragma once

#include <QIcon>

enum class ETreeIcon { Project, Panel, Folder, Screen, Point, SystemPoint };

// One icon of each kind for the program's life.
const QIcon& TreeIcon(ETreeIcon kind);

// The items file: a plain text list of items for a control, one per line, so a
// person can draw a face with items without the screen editor.
//
//   # a comment; blank lines are skipped
//   text   <x> <y> <align> <text>               align 0 left, 1 centre, 2 right
//   extext <x> <y> <size> <align> <text>
//   region <x1> <y1> <x2> <y2>
//   box    <x1> <y1> <x2> <y2> <pen width> <line style>
//   graph  <x1> <y1> <x2> <y2> <border> <direction>
//   bitmap <static|dynamic> <x> <y> <picture>   a bare file name beside the items file
//   legend <text>
//   key    <key number> <state>                 state 1 olive frame, 2 red frame
//   snap   <0|1>
//
// Texts run to the end of the line, spaces included; their bytes are the panel's.
#pragma once

#include <QString>

class CLcdCtrl;

// Adds the file's items to ctrl; false with "<file>:<line>: <reason>" in error.
bool LoadLcdItemsFile(const QString& path, CLcdCtrl& ctrl, QString& error);
// The same for text already read; folder is where bitmap pictures are found.
bool ParseLcdItems(const QByteArray& text, const QString& folder, CLcdCtrl& ctrl, QString& error);

// Pictures of toolbar buttons, painted in code at the bars' button size, so that
// the editors' and the host's bars show the same small drawings on any machine
// and no picture file has to be found at run time.
#pragma once

#include <QIcon>

#include <span>

// What a button does, as its picture shows it.
enum class EToolIcon {
    // Files, editing and help.
    New, Open, Save, Cut, Copy, Paste, Delete, Insert, Fill, Find, Sort, Print, PrintPreview, Help,
    // Items a screen holds.
    Text, PointValue, Picture, TwoPictures, ManyPictures, Thumbnail, Trend, Meter, LogList, Web, Button,
    BarGraph, FilledRectangle, Rectangle, FilledEllipse, Ellipse, Polygon, Arc, Line, TouchRegion,
    // An object's attributes.
    Font, Colour, Pen, Touch, Visible, Blink, MoveX, MoveY, Rotate,
    // The screen and the editor's views.
    StartTest, StopTest, Security, Summary, Events, Grid, GridSettings, ShowTouch, ShowMovement,
    // A group's alignment.
    AlignLeft, AlignRight, AlignTop, AlignBottom, SameHeight, SameWidth, Spread, CentreAcross, CentreDown,
};

inline constexpr int kToolIconCount = static_cast<int>(EToolIcon::CentreDown) + 1;
inline constexpr int kToolIconSize = 23;

// The picture, kToolIconSize pixels square on a transparent ground; drawn once a
// process and shared by every bar that shows it.
QIcon ToolIcon(EToolIcon icon);

// A command's button picture, as a bar's table gives it.
struct SCommandIcon {
    unsigned command;
    EToolIcon icon;
};
// The picture of the command in the table; none for a command the table leaves out.
QIcon CommandIcon(unsigned command, std::span<const SCommandIcon> table);

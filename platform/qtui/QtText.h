// The suite's byte texts (Windows-1252) as Qt shows them, and back: the one place
// where a stored text meets the Unicode of the screen.
#pragma once

#include "afx/afx.h"

#include <QString>

QString ToQString(const char* text);
inline QString ToQString(const CString& text) { return ToQString(text.GetString()); }
// A character the code page does not hold becomes '?'.
CString FromQString(const QString& text);
// Text from outside as a terminal may show it: control characters (C0, DEL, C1)
// become visible escapes ("\x1B"), so no byte of a file or record can move the
// cursor, clear the screen or retitle the window.
QString VisibleText(const QString& text);
// The object name of a control: its id, by which hosts and tests find it.
inline QString ControlName(UINT id) { return QString::number(id); }

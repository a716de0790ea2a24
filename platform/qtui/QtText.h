// The suite's byte texts (Windows-1252) as Qt shows them, and back: the one place
// where a stored text meets the Unicode of the screen.
#pragma once

#include "afx/afx.h"

#include <QString>

QString ToQString(const char* text);
inline QString ToQString(const CString& text) { return ToQString(text.GetString()); }
// A character the code page does not hold becomes '?'.
CString FromQString(const QString& text);

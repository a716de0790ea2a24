// Numbers in script parameter texts, read and written in the C locale whatever
// locale the process runs in, so a text means the same on every machine.
#pragma once

#include "afx/afx.h"

// Where the C library's strtod stops reading `text`.
const char* ScriptNumberEnd(const char* text);
// The strtod value of `text` (0 when it holds no number).
double ScriptStrtod(const char* text);
// The atol value of `text` as a 32-bit panel value: leading blanks, a sign and
// digits; out-of-range values stop at the 32-bit limits.
LONG ScriptAtol(const char* text);
// "%f" of `value`: six decimals, always with a point.
CString ScriptFormatReal(double value);

// The panel's OEM code page (437) and the suite's Windows code page (1252): texts
// that a panel shows are packed in the OEM form and read back in the Windows form.
#pragma once

#include "afx/afx.h"

// Each byte of `text` in code page 1252 as its byte in code page 437. Bytes below
// 0x80 are the same in both; a character that 437 has no place for becomes '?'.
CString AnsiToOem(const CString& text);
// The way back; a character of 437 that 1252 has no place for becomes '?'.
CString OemToAnsi(const CString& text);

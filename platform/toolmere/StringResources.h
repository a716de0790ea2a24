// Texts of a module's string table, and the text form that the database engine takes.
#pragma once

#include "afx/CString.h"

#include <string>

// The text `id` of the module `hModule` (its CModuleStrings handle; null means the
// current resource module). Nonzero when found; `out` keeps its preset otherwise.
int ModuleLoadString(CString* out, UINT id, HINSTANCE hModule);

// A name in the form the database engine takes: the suite's Windows-1252 bytes as UTF-8.
void GetAsUNICODE(CString& out, const char* text);

// UTF-8 text from outside in the suite's Windows-1252 bytes, appended to `out`.
// eBadSequence when a byte is not part of a UTF-8 sequence (`at` its offset),
// eNotHeld when a character has no byte of the code page (`at` its offset and
// `codePoint` the character); the bytes before it are in `out` then.
enum class EUtf8Conversion { eDone, eBadSequence, eNotHeld };
EUtf8Conversion GetFromUTF8(const char* utf8, size_t length, std::string& out, size_t& at, char32_t& codePoint);

// A stored text as a terminal shows it, in UTF-8: control characters (C0, DEL, and
// the C1 codes Windows-1252 leaves unassigned) become visible escapes ("\x1B"), so
// that no byte of a file or record can move the cursor or retitle the window.
std::string GetAsTerminalText(const char* text);

// What a terminal typed (UTF-8) in the suite's code page, the way back of
// GetAsTerminalText. False when the text is no UTF-8 or holds a character the code
// page lacks; `problem` then says which (as U+XXXX, so it prints alike anywhere).
bool GetFromTerminalText(const char* text, CString& out, std::string& problem);

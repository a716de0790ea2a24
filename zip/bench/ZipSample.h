// Samples for the memory forms of the compression library, shared by its tests
// and benchmarks: script-like text, and taking the buffer the forms attach.
#pragma once

#include "afx/CFile.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace zipsample {

// Text that looks like panel script source (keywords, names and numbers on short
// CRLF lines), the kind of data the memory forms compress most; deterministic.
inline std::string ScriptText(size_t bytes, unsigned seed = 1)
{
    static const char* const kLines[] = {
        "IF Tank%d.Level > %d THEN\r\n", "    SetPoint(Valve_%d, %d);\r\n", "ELSE\r\n",
        "    Alarm%d := Alarm%d + 1;\r\n", "END_IF;\r\n", "WHILE Counter%d < %d DO\r\n",
        "    Counter%d := Counter%d + 1;\r\n", "END_WHILE;\r\n", "// pump %d runs for %d seconds\r\n",
        "CALL ShowScreen(%d, %d);\r\n"};
    std::mt19937 rng(seed);
    std::string text;
    char line[128];
    while (text.size() < bytes) {
        const char* pattern = kLines[rng() % std::size(kLines)];
        std::snprintf(line, sizeof line, pattern, static_cast<int>(rng() % 64), static_cast<int>(rng() % 1000));
        text += line;
    }
    text.resize(bytes);
    return text;
}

// Detaches and frees the buffer the memory forms attach, as their callers do.
inline std::string TakeBytes(CMemFile& file)
{
    auto size = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::free(data);
    return bytes;
}

}  // namespace zipsample

// Parsing the range texts of the drivers' tables.
#pragma once

#include <cstdlib>

template <class Add>
void ForEachRange(const char* text, Add add)
{
    const char* p = text;
    while (p && *p) {
        char* end = nullptr;
        long first = std::strtol(p, &end, 10);
        if (end == p)
            return;  // the "-" of an empty cell, or the end
        long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtol(p + 1, &end, 10);
            p = end;
        }
        add(static_cast<LONG>(first), static_cast<LONG>(last));
        while (*p == ',' || *p == ' ')
            ++p;
    }
}

// C-locale number reading and writing for script parameter texts.
#include "ScriptNumbers.h"

#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

const char* ScriptNumberEnd(const char* text)
{
    char* end = nullptr;
    strtod_l(text, &end, CLocale());
    return end;
}

double ScriptStrtod(const char* text) { return strtod_l(text, nullptr, CLocale()); }

LONG ScriptAtol(const char* text)
{
    const long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(value);
}

CString ScriptFormatReal(double value)
{
    // uselocale changes only this thread's locale, and only for the call.
    const locale_t previous = uselocale(CLocale());
    CString text;
    text.Format("%f", value);
    uselocale(previous);
    return text;
}

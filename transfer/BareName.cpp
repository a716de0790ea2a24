/*
 * Judges a name by its text alone; even "a..b" is refused.
 */
#include "BareName.h"

bool IsBareName(const CString& name)
{
    const std::string& text = name.str();
    return !text.empty() && text != "." && text.find_first_of("/\\:") == std::string::npos &&
           text.find("..") == std::string::npos;
}

// A property value's every visible field in one comparable form: its archive,
// its dump and the points it names.
#pragma once

#include "screenobjects/ContentProperties.h"

#include <string>
#include <vector>

inline std::string ValueFingerprint(CWinElementProperty& value)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        value.Serialize(ar);
        ar.Close();
    }
    std::string text(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength()));
    CStringArray lines;
    value.DumpData(lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        text += "\n" + std::string(lines[i].GetString());
    for (int index = 0; index < 3; ++index) {
        CString tag("-");
        value.GetPointTag(&tag, index);
        text += "\ntag " + std::string(tag.GetString());
    }
    // The browser's text lives in memory only: no archive or dump shows it.
    if (auto* browser = dynamic_cast<CWinPropWebBrowser*>(&value))
        text += "\ntext " + std::string(browser->m_strText.GetString());
    text += value.m_bUsed ? " used" : "";
    text += value.m_bRequired ? " required" : "";
    text += value.m_bEnabled ? " enabled" : "";
    return text;
}

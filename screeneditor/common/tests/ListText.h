// Screen lists written as short texts for the table tests: "R1" a rectangle at
// X 1, "K3/8" an operation of code 8 on key 3, "E36:name" an event script, "T60"
// a drive-out time-out of 60 seconds, "S1" a static text item; tokens are
// separated by spaces.
#pragma once

#include "ScreenListOps.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/WinObjData.h"

#include <sstream>
#include <string>

namespace listtext {

inline COperationObj* Make(const std::string& token)
{
    const int n = std::stoi(token.substr(1));
    switch (token[0]) {
    case 'R': return new CWinObjRect(static_cast<WORD>(n), 0);
    case 'S': return new CWinObjStaticText(static_cast<WORD>(n), 0);
    case 'K': {
        const int code = std::stoi(token.substr(token.find('/') + 1));
        return new CFunctionKey(static_cast<COperationObj::EOpCode>(code), static_cast<CFunctionKey::EKey>(n));
    }
    case 'E': {
        const size_t colon = token.find(':');
        const std::string name = colon == std::string::npos ? "" : token.substr(colon + 1);
        return new CEVRunScript(static_cast<COperationObj::EOpCode>(n), name.c_str(), "");
    }
    case 'T': return new CDriveTimeOut(COperationObj::eDriveTimeOut, static_cast<WORD>(n));
    }
    return nullptr;
}

inline void Fill(COperationList& list, const std::string& text)
{
    std::istringstream in(text);
    for (std::string token; in >> token;)
        list.AddTail(Make(token));
}

inline std::string Token(const COperationObj* element)
{
    if (auto* key = dynamic_cast<const CFunctionKey*>(element))
        return "K" + std::to_string(key->m_eKey) + "/" + std::to_string(key->m_eOpCode);
    if (auto* script = dynamic_cast<const CEVRunScript*>(element))
        return "E" + std::to_string(script->m_eOpCode) + ":" + script->m_strScript.GetString();
    if (auto* timeOut = dynamic_cast<const CDriveTimeOut*>(element))
        return "T" + std::to_string(timeOut->m_wSeconds);
    if (auto* object = dynamic_cast<const CGDIObjData*>(element))
        return (object->m_eOpCode == COperationObj::eWinStaticText ? "S" : "R") + std::to_string(object->m_wX);
    return "?";
}

inline std::string Text(const COperationList& list)
{
    std::string text;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        text += (text.empty() ? "" : " ") + Token(list.GetNext(pos));
    return text;
}

// The element whose token is given (the first), or null.
inline COperationObj* Element(const COperationList& list, const std::string& token)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        COperationObj* element = list.GetNext(pos);
        if (Token(element) == token)
            return element;
    }
    return nullptr;
}

}  // namespace listtext

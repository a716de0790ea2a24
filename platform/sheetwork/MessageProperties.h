// CMessageProperties: the settings of the message-text slave protocol, four 32-bit
// values in this order. The driver sends the text length as 16 bits and each of
// the three characters as one byte with every address.
#pragma once

#include "KSProperties.h"

class CMessageProperties : public CKSProperties {
    DECLARE_SERIAL(CMessageProperties)
public:
    CMessageProperties();

    DWORD m_dwTextLength = 40;      // characters of one message text
    DWORD m_dwStartCharacter = 2;   // sent before a text (STX)
    DWORD m_dwEndCharacter = 3;     // sent after a text (ETX)
    DWORD m_dwPadCharacter = 32;    // fills a short text to its length

protected:
    void ExchangeFields(CPropertyFieldVisitor& fields) override;
};

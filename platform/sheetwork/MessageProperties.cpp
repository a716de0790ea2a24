// CMessageProperties.
#include "MessageProperties.h"

// Exchanges the four message-text settings in a fixed order, which is also their archive layout,
// so new or moved fields change the stored format.
IMPLEMENT_SERIAL(CMessageProperties, CKSProperties, 1)

CMessageProperties::CMessageProperties() : CKSProperties(nullptr) {}

void CMessageProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("TextLength", m_dwTextLength);
    fields.Field("StartCharacter", m_dwStartCharacter);
    fields.Field("EndCharacter", m_dwEndCharacter);
    fields.Field("PadCharacter", m_dwPadCharacter);
}

// CScrivelProperties.
#include "ScrivelProperties.h"

// Exchanges the data file's name as one text field, without cutting it to kMaxFileName.
IMPLEMENT_SERIAL(CScrivelProperties, CKSProperties, 1)

CScrivelProperties::CScrivelProperties() : CKSProperties(nullptr) {}

void CScrivelProperties::ExchangeFields(CPropertyFieldVisitor& fields) { fields.Field("FileName", m_strFileName); }

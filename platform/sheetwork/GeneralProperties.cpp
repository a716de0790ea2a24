// CGeneralProperties and CHarloLogProperties.
#include "GeneralProperties.h"

// Makes two property classes serializable: one adds no fields to its base, the other exchanges a
// text and three numbers.
IMPLEMENT_SERIAL(CGeneralProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CHarloLogProperties, CKSProperties, 1)

CGeneralProperties::CGeneralProperties() : CKSProperties(nullptr) {}

CHarloLogProperties::CHarloLogProperties() : CKSProperties(nullptr) {}

void CHarloLogProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    // The order of these calls is the archive layout, so moving one makes existing archives load
    // into the wrong members.
    fields.Field("LogText", m_strLogText);
    fields.Field("First", m_dwFirst);
    fields.Field("Second", m_dwSecond);
    fields.Field("Third", m_dwThird);
}

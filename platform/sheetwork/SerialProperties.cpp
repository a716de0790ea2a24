// The serial settings objects.
#include "SerialProperties.h"

// Names the members of the three serial settings objects in the order the archive stores them, and
// the same walk serves the text dump and update. Moving a Field call changes the archive form, and
// renaming one orphans the lines of existing text lists.
IMPLEMENT_SERIAL(CPortProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CFlowProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CTimingProperties, CKSProperties, 1)

CPortProperties::CPortProperties() : CKSProperties(nullptr) {}

void CPortProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("PortNumber", m_wPortNumber);
    fields.Field("BaudRate", m_dwBaudRate);
    fields.Field("EnableParity", m_bEnableParity);
    // Enum carries the value as a 32-bit number, so PARITY_ODD is dumped as "Parity=2".
    fields.Enum("Parity", m_eParity);
    fields.Field("DataBits", m_wDataBits);
    fields.Enum("StopBits", m_eStopBits);
    // The text key differs from the member's name; lists are matched by the key.
    fields.Enum("MediaType", m_ePortProtocol);
    fields.Field("TelephoneNumber", m_strTelephoneNumber);
}

CFlowProperties::CFlowProperties() : CKSProperties(nullptr) {}

void CFlowProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("EnableFlowControl", m_bEnableFlowControl);
    fields.Enum("RTSControl", m_eRTSControl);
    fields.Enum("DTRControl", m_eDTRControl);
    fields.Field("RTSCTSDelay", m_dwRTSCTSDelay);
}

CTimingProperties::CTimingProperties() : CKSProperties(nullptr) {}

void CTimingProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("RetryCount", m_Retrys);
    fields.Field("Timeout", m_Timeout);
    fields.Field("InterBlockDelay", m_InterBlockDelay);
}

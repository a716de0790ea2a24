// CExternalFormatProperties.
#include "ExternalFormatProperties.h"

#include "DalmireStrings.h"
#include "DriverLibrary.h"

IMPLEMENT_SERIAL(CExternalFormatProperties, CKSProperties, 1)

CExternalFormatProperties::CExternalFormatProperties() : CKSProperties(nullptr) {}

CExternalFormatProperties::CExternalFormatProperties(const char* address, CProtocolInfo* driver, int model,
                                                     const char* helpFile, DWORD helpContext)
    : CKSProperties(nullptr), m_strAddress(address), m_nModel(model), m_pDriver(driver), m_pszHelpFile(helpFile),
      m_dwHelpContext(helpContext)
{
    // The module is kept here too, so that an object handed the driver for good can
    // free its library whichever way it was built.
    if (m_pDriver) {
        m_hDriverModule = m_pDriver->GetModule();
        m_pDriver->SetPLCModelIndex(model);
    }
    m_bEmptyAddress = m_strAddress.IsEmpty() ? 1 : 0;
    ConvertExternalAddressToOffset();
    m_dwOptions = OPT_ADDRESS_SHOWN;
}

CExternalFormatProperties::CExternalFormatProperties(CKSLocation* offset, CString* table, CProtocolInfo* driver,
                                                     const char* helpFile, DWORD helpContext)
    : CKSProperties(nullptr), m_strTable(table ? *table : CString()), m_pDriver(driver), m_pszHelpFile(helpFile),
      m_dwHelpContext(helpContext)
{
    if (m_pDriver) {
        m_hDriverModule = m_pDriver->GetModule();
        CKSLocation* first = m_pDriver->GetFirstValidOffset(&m_strTable);
        if (first && offset && offset->CheckDefinition(first) && offset->IsValid()) {
            m_Offset = *offset;
        } else {
            m_bDefaulted = 1;
            if (first)
                m_Offset = *first;
        }
    }
    ConvertOffsetToExternalAddress();
    m_dwOptions = OPT_TABLE_FIXED;
}

CExternalFormatProperties::~CExternalFormatProperties()
{
    if (!m_bOwnsDriver)
        return;
    delete m_pDriver;
    FreeDriverLibrary(m_hDriverModule);
}

bool CExternalFormatProperties::UpdateAddress(const CString& address)
{
    m_strAddress = address;
    return ConvertExternalAddressToOffset();
}

CKSPage* CExternalFormatProperties::CreatePage()
{
    CAfxResourceScope resources(DalmireModule());
    return CKSProperties::CreatePage();
}

bool CExternalFormatProperties::ConvertExternalAddressToOffset()
{
    if (!m_pDriver)
        return false;
    CString error;
    if (m_pDriver->GetOffsetFromRemoteAddress(m_Offset, m_strTable, &m_strAddress, error))
        return true;
    // The address was not one of the driver's: the defaults stand in for it, but
    // the caller is told that the address itself did not convert.
    SetAsDefault(true);
    return false;
}

bool CExternalFormatProperties::ConvertOffsetToExternalAddress()
{
    if (!m_pDriver)
        return false;
    CString error;
    if (m_pDriver->GetRemoteAddressFromOffset(m_strAddress, &m_Offset, &m_strTable, error))
        return true;
    SetAsDefault(false);
    return false;
}

bool CExternalFormatProperties::SetAsDefault(bool firstTable)
{
    m_bDefaulted = 1;
    // An unknown table has no first offset: the driver's first table stands in.
    if (firstTable || !m_pDriver->FindTableDefinition(&m_strTable))
        m_pDriver->GetFirstTableName(m_strTable);
    if (CKSLocation* first = m_pDriver->GetFirstValidOffset(&m_strTable))
        m_Offset = *first;
    CString error;
    return m_pDriver->GetRemoteAddressFromOffset(m_strAddress, &m_Offset, &m_strTable, error);
}

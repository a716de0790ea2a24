// CExternalFormatProperties: the property object behind the external address page:
// the address text of a point with its table and offset, and the driver that reads
// it. The editors build it from an address (or a table and offset), add its page
// to their sheets and read address, table, offset and advice back afterwards.
#pragma once

#include "protocolinfo/ProtocolInfo.h"
#include "sheetwork/KSProperties.h"

class CExternalFormatProperties : public CKSProperties {
    DECLARE_SERIAL(CExternalFormatProperties)
public:
    // Options.
    static constexpr DWORD OPT_TABLE_FIXED = 2;   // the table list is disabled; a typed address stays on the table
    static constexpr DWORD OPT_ADDRESS_SHOWN = 4; // the address is shown, not typed

    CExternalFormatProperties();
    // From an address: the model is made current on the driver, the address
    // converted (an invalid one defaults table and offset); options become 4.
    CExternalFormatProperties(const char* address, CProtocolInfo* driver, int model, const char* helpFile, DWORD helpContext);
    // From a table and offset: an offset of another form or out of range becomes the
    // table's first valid offset; the address is built; options become 2.
    CExternalFormatProperties(CKSLocation* offset, CString* table, CProtocolInfo* driver, const char* helpFile, DWORD helpContext);
    ~CExternalFormatProperties() override;
    CExternalFormatProperties(const CExternalFormatProperties&) = delete;
    CExternalFormatProperties& operator=(const CExternalFormatProperties&) = delete;

    void SetOptions(DWORD options) { m_dwOptions = options; }
    // Sets the address text and converts it; false when it is not an address of
    // the driver (table and offset are then defaulted).
    bool UpdateAddress(const CString& address);

    // The page, built with this library's resources current.
    CKSPage* CreatePage() override;

    CString m_strAddress;
    LONG m_nModel = 0;
    CKSLocation m_Offset;
    CString m_strTable;
    CProtocolInfo* m_pDriver = nullptr;
    BYTE m_bDefaulted = 0;
    BYTE m_bEmptyAddress = 0;
    BYTE m_bOwnsDriver = 0;  // the destructor deletes the driver and frees its library
    DWORD m_dwOptions = 0;
    OFFSET_ADVICE m_Advice = OFFSET_ADVICE::Usable;
    const char* m_pszHelpFile = nullptr;
    DWORD m_dwHelpContext = 0;
    HINSTANCE m_hDriverModule = nullptr;

private:
    bool ConvertExternalAddressToOffset();
    bool ConvertOffsetToExternalAddress();
    bool SetAsDefault(bool firstTable);
};

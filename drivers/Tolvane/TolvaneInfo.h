// CTolvaneInfo: the protocol information of the Tolvane controller series (direct
// addresses such as %MW3071 and %QX3.7.63 on Tolvane4, Tolvane6 and Tolvane7) and of
// the Corran7 controller, its fourth model, whose addresses are the V-series ones:
// for that model every address operation runs the Corran driver's in Corran7 mode.
#pragma once

#include "drivers/Corran/CorranInfo.h"
#include "DirectAddress.h"

class CTolvaneInfo : public CCorranInfo {
public:
    static constexpr int kModelCount = 4;
    static constexpr int kModelCorran7 = 4;

    CTolvaneInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    bool GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error) override;
    bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error) override;
    bool GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error) override;
    void DeviceAddressInfo() override;
    void TableInfo() override;
    // The model argument picks the form: Corran7 packs as the V-series controllers do.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;

private:
    // True on the Corran7 model, after switching the base into Corran7 mode.
    bool EnterCorran7(int model);

    CString m_DirectNames[DirectAddress::kTableCount];
    CString m_DirectDescriptions[DirectAddress::kTableCount];
};

// CBremnetInfo: the protocol information of the Quarnet serial link: twelve models
// (the plain register layout, the Harlo controllers, the smart relays over
// Quarnet, drives, an HMI and the Kelvo I/O blocks), their address tables, the
// address syntax ("HR00001", "%IG001", "TFB1") and the four-byte form of an
// address (264 bytes for the data-logging controller).
#pragma once

#include "drivers/common/DriverInfoBase.h"
#include "sheetwork/GeneralProperties.h"

#include "BremnetStrings.h"

class CBremnetInfo : public CDriverInfoBase {
public:
    static constexpr int kModelCount = 12;
    static constexpr int kNameCount = IDS_BREMNET_NAME_END - IDS_BREMNET_NAME_FIRST;
    static constexpr int kDescriptionCount = IDS_BREMNET_DESC_END - IDS_BREMNET_DESC_FIRST;
    // Table codes of the plain register layout, by prefix.
    static constexpr const char* kPrefixList[4] = {"CL", "IN", "HR", "IR"};
    // Length of the byte form on the data-logging controller.
    static constexpr int kLoggedFormLength = 264;

    CBremnetInfo();

    void EnumeratePLCModels(CStringArray& models) override;
    void ModelChangeWarnings() override;
    void TableInfo() override;
    // The byte form of the current model (the model argument plays no part). The
    // plain register layout packs the text as it stands; every other model packs
    // only an address it accepts and leaves the bytes alone otherwise.
    void CompressAddress(const char* address, CByteArray& bytes, int model) override;

    // The data-logging settings travel with the device settings, ahead of them.
    void SerializeProperties(CArchive& ar) override;
    void AddProperties(CPropertiesArray& properties) override;
    bool DumpToStringList(CStringList& list) override;
    bool UpdateFromStringList(CStringList* list) override;
    // Bytes that do not read leave the data-logging settings as they were too.
    bool UnPackProperties(CByteArray* bytes) override;

    CHarloLogProperties* GetHarloLogProperties() { return &m_HarloLogProperties; }

protected:
    bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error) override;
    CString TablePrefix(const CString& table) override;
    bool UpperCaseAddresses() const override { return true; }

private:
    void CompressModicon(const CString& text, CByteArray& bytes) const;
    void CompressLogged(BYTE code, WORD value, CByteArray& bytes) const;
    // The name id of a table of the current model; 0 when it has none by that name.
    UINT NameId(const CString& table);

    CString m_TableNames[kNameCount];
    CString m_TableDescriptions[kDescriptionCount];
    CHarloLogProperties m_HarloLogProperties;
};

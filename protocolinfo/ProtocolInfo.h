// CProtocolInfo: the interface and base class of every protocol driver. The rest of
// the suite never links a driver: it creates one by library name with
// CreateProtocolInfo and talks to it through the virtual operations below.
#pragma once

#include "protocolinfo/TableDefinition.h"
#include "sheetwork/DeviceProperties.h"
#include "sheetwork/KSSheet.h"

#include <memory>

struct SProtocolInfo;

using CTableDefinitionList = CTypedPtrList<CPtrList, CTableDefinition*>;
using CPropertiesArray = CTypedPtrArray<CObArray, CKSProperties*>;

class CProtocolInfo : public CObject {
public:
    CProtocolInfo();
    ~CProtocolInfo() override;
    CProtocolInfo(const CProtocolInfo&) = delete;
    CProtocolInfo& operator=(const CProtocolInfo&) = delete;

    // Archives the settings (SerializeProperties).
    void Serialize(CArchive& ar) override;

    // ---- virtual operations, in the order every driver keeps ----
    // Appends the model names in model-index order; the base lists "Not implemented".
    virtual void EnumeratePLCModels(CStringArray& models);
    virtual void ModelChangeWarnings() {}
    // The base checks only: a known table and a valid offset.
    virtual bool GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error);
    // The base finds the table and checks the offset's length; a driver parses it.
    virtual bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error);
    // The base checks the text's length against the device address.
    virtual bool GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error);
    virtual void GetEncodedEDFFromOffset(CByteArray& bytes, CKSLocation* offset, CString* table);
    virtual bool GetOffsetAdvice(CKSLocation* offset, CString* table, OFFSET_ADVICE& advice, CString& error);
    // 0, or 2009 when the sheet could not be shown (no display).
    virtual DWORD DisplayModalPropertySheet(int access);
    virtual void SerializeProperties(CArchive& ar);
    virtual void AddProperties(CPropertiesArray& properties);
    virtual bool PackProperties(CByteArray* bytes);
    virtual bool UnPackProperties(CByteArray* bytes);
    virtual int GetPLCModelIndex();
    virtual void SetPLCModelIndex(int index);
    virtual bool PackedFileConvertProperties(CByteArray* bytes);
    virtual bool DumpToStringList(CStringList& list);
    virtual bool UpdateFromStringList(CStringList* list);
    virtual void DeviceAddressInfo() {}
    virtual void TableInfo() {}
    virtual bool ValidateDeviceAddress(const char* text, CString& error, int model);
    virtual bool ValidateAddress(const char* address, CString& error, int model);
    virtual void CompressDeviceAddress(const char* text, CByteArray& bytes, int model);
    virtual void CompressAddress(const char* address, CByteArray& bytes, int model);
    virtual bool IncAddress(CString& next, CString& previous, CString& current, CString& error, int model);
    virtual bool GetAddressAdvice(CString& address, OFFSET_ADVICE& advice, CString& error, int model);

    // ---- tables ----
    CTableDefinition* FindTableDefinition(CString* name);
    CKSLocation* GetFirstValidOffset(CString* name);
    int GetMaxBlockSize(CString* name);
    ProtocolBaseUnit GetProtocolBaseUnit(CString* name);
    bool IsValidTableName(CString* name);
    // Leaves the name as it was when the driver has no tables.
    void GetFirstTableName(CString& name);
    void EnumerateTableNames(CStringArray& names);
    CTableDefinition* GetNextTableDefinition();
    void ResetTableDefinitionList();

    CKSLocation* GetFirstValidDevice() { return &m_DeviceAddress; }
    HINSTANCE GetModule() const { return m_hModule; }
    void GetDLLName(CString& name) const { name = m_strDLLName; }
    CDeviceProperties* GetDeviceProperties() { return &m_DeviceProperties; }
    CKSSheet* GetDevicePropertySheet() { return &m_DevicePropertySheet; }
    const CString& GetModelName() const { return m_DeviceProperties.m_strModelName; }

    // "<min>-<max>" of a table's offsets; empty for an unknown table.
    void FormatOffsetRange(CString* table, CString& text);
    void FormatDeviceRange(CString& text);
    // A table's description; the text is left as it was for an unknown table.
    void FormatTableDefinition(CString* table, CString& text);
    void FormatDeviceDefinition(CString& text);

    // A new driver object from the library with that registered name ("Ossaret.dll"),
    // loaded from the driver folder; null when the name is not a bare library name,
    // the library is missing, or it has no factory. The caller owns the object and
    // frees the library after deleting it (DeleteProtocolInfo does both).
    static CProtocolInfo* CreateProtocolInfo(CString* dllName);
    static CProtocolInfo* CreateProtocolInfo(SProtocolInfo& protocol);

protected:
    virtual bool GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error);
    void DestroyTableDefinitions();
    // Whether the index (1-based) names one of the driver's models, or is 0: no model
    // chosen (a driver without models, or one whose construction chooses none).
    bool HasModel(int index);
    // Appends a table definition; the object owns it from then on.
    CTableDefinition* AddTableDefinition(std::unique_ptr<CTableDefinition> table);

    HINSTANCE m_hModule = nullptr;
    CString m_strDLLName;
    CKSLocation m_DeviceAddress;
    CTableDefinitionList m_TableDefinitions;
    CListCursor<CTableDefinitionList, CTableDefinition*> m_TableCursor;
    CDeviceProperties m_DeviceProperties;
    CKSSheet m_DevicePropertySheet;
};

// Deletes the object, then frees the library its code came from.
void DeleteProtocolInfo(CProtocolInfo* info);

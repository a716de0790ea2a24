// Address checks the V-series family's driver tests share, on top of the common
// driver test support: a table's first and last address, an address parsed and
// written back, packed bytes, and a protocol entry as written under both keys.
#pragma once

#include "drivers/common/testing/DriverTestSupport.h"

namespace family_test {

using namespace driver_test;

inline std::vector<WORD> Warnings(CProtocolInfo& driver)
{
    const CWordArray& w = driver.GetDeviceProperties()->m_ModelWarnings;
    return std::vector<WORD>(w.begin(), w.end());
}

// The first and last external address of a table, as the driver writes them.
inline std::string TableSpan(CProtocolInfo& driver, const char* tableName)
{
    CString table(tableName);
    CKSLocation* first = driver.GetFirstValidOffset(&table);
    if (!first)
        return "no table";
    CKSLocation low(*first);
    CKSLocation high(*first);
    low.SetAsMin();
    high.SetAsMax();
    CString a;
    CString b;
    CString error;
    if (!driver.GetRemoteAddressFromOffset(a, &low, &table, error) || !driver.GetRemoteAddressFromOffset(b, &high, &table, error))
        return std::string("error: ") + error.GetString();
    return std::string(a.GetString()) + "-" + b.GetString();
}

// One address on one model: the table and raw offset it parses to and the address
// written back from them, or the error text.
struct ParseResult {
    bool ok = false;
    std::string table;
    int raw = -1;
    std::string back;
    std::string error;
};

inline ParseResult Parse(CProtocolInfo& driver, int model, const char* address)
{
    ParseResult r;
    driver.SetPLCModelIndex(model);
    CKSLocation offset;
    CString table;
    CString text(address);
    CString error;
    r.ok = driver.GetOffsetFromRemoteAddress(offset, table, &text, error);
    if (!r.ok) {
        r.error = error.GetString();
        return r;
    }
    r.table = table.GetString();
    r.raw = offset.GetRawLocation();
    CString back;
    if (driver.GetRemoteAddressFromOffset(back, &offset, &table, error))
        r.back = back.GetString();
    return r;
}

inline std::vector<int> Compress(CProtocolInfo& driver, const char* address, int model)
{
    CByteArray bytes;
    bytes.Add(0xEE);  // a marker: an address that packs nothing leaves it
    driver.CompressAddress(address, bytes, model);
    return std::vector<int>(bytes.begin(), bytes.end());
}

const char kVantrelProtocols[] = "Software\\Kestrine Solutions\\Vantrel\\Protocols";
const char kOpcProtocols[] = "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols";

// One protocol entry as written under both keys: the suite's key with DLL, DLLName,
// Name, Enum, Type, Style; the OPC server's with DLL, DLLName, Help, Name, [Test],
// Wrapped, Enum, Type, Style.
struct ProtocolEntry {
    const char* entry;
    const char* opcEntry;
    const char* dll;
    const char* dllName;
    const char* name;
    const char* opcName;
    DWORD number;
    const char* type;
    bool test;
};

inline void ExpectEntry(const ProtocolEntry& e)
{
    std::string key = std::string(kVantrelProtocols) + "\\" + e.entry;
    ExpectValues(key.c_str(), {{"DLL", e.dll, 0}, {"DLLName", e.dllName, 0}, {"Name", e.name, 0},
                               {"Enum", nullptr, e.number}, {"Type", e.type, 0}, {"Style", "Master", 0}});
    std::vector<ExpectedValue> opc = {{"DLL", e.dll, 0}, {"DLLName", e.dllName, 0}, {"Help", "", 0}, {"Name", e.opcName, 0}};
    if (e.test)
        opc.push_back({"Test", "", 0});
    opc.insert(opc.end(), {{"Wrapped", nullptr, 1}, {"Enum", nullptr, e.number}, {"Type", e.type, 0}, {"Style", "Master", 0}});
    std::string opcKey = std::string(kOpcProtocols) + "\\" + e.opcEntry;
    ExpectValues(opcKey.c_str(), opc);
}

}  // namespace family_test

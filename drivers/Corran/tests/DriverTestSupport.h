// What the driver tests of this family share: a driver loaded by its registered
// file name, table and model lists as vectors, address round trips, and a private
// registry into which regdriver writes a driver's protocol entries.
#pragma once

#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace drivertest {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

inline DriverPtr LoadDriver(const char* dllName)
{
    // Run by hand the program finds the build's drivers; CTest sets the folder.
    setenv("KS_DRIVER_DIR", KS_TEST_BINARY_DIR "/drivers", 0);
    CString name(dllName);
    return DriverPtr(CProtocolInfo::CreateProtocolInfo(&name));
}

inline std::vector<std::string> TableNames(CProtocolInfo& driver)
{
    CStringArray names;
    driver.EnumerateTableNames(names);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        out.emplace_back(names[i].GetString());
    return out;
}

inline std::vector<std::string> ModelNames(CProtocolInfo& driver)
{
    CStringArray models;
    driver.EnumeratePLCModels(models);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < models.GetSize(); ++i)
        out.emplace_back(models[i].GetString());
    return out;
}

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

// A fresh registry folder for one test; regdriver runs as the build runs it.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KS_DRIVER_DIR", KS_TEST_BINARY_DIR "/drivers", 0);
        char pattern[] = "/tmp/driver-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        const char* old = std::getenv("KS_REGISTRY_DIR");
        m_saved = old ? old : "";
        setenv("KS_REGISTRY_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("KS_REGISTRY_DIR", m_saved.c_str(), 1);
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    static int RunRegdriver(const char* arguments)
    {
        std::string command = std::string(KS_REGDRIVER) + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
    std::string m_folder;
    std::string m_saved;
};

struct ExpectedValue {
    const char* name;
    const char* text;  // null: a DWORD
    DWORD number;
};

inline std::vector<std::string> SubKeys(const char* key)
{
    CStringArray names;
    std::vector<std::string> out;
    if (!Registry::ListSubKeys(HKEY_LOCAL_MACHINE, key, names))
        return out;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        out.emplace_back(names[i].GetString());
    return out;
}

// The values of a key, in the order they were written.
inline void ExpectValues(const std::string& key, const std::vector<ExpectedValue>& expected)
{
    SCOPED_TRACE(key);
    std::vector<Registry::ValueInfo> values;
    ASSERT_TRUE(Registry::ReadValues(HKEY_LOCAL_MACHINE, key.c_str(), values));
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, expected[i].name);
        if (expected[i].text) {
            EXPECT_EQ(values[i].kind, Registry::ValueKind::String);
            EXPECT_EQ(values[i].text, expected[i].text);
        } else {
            EXPECT_EQ(values[i].kind, Registry::ValueKind::Dword);
            EXPECT_EQ(values[i].number, expected[i].number);
        }
    }
}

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

const char kVantrelProtocols[] = "Software\\Kestrine Solutions\\Vantrel\\Protocols";
const char kOpcProtocols[] = "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols";

inline void ExpectEntry(const ProtocolEntry& e)
{
    ExpectValues(std::string(kVantrelProtocols) + "\\" + e.entry,
                 {{"DLL", e.dll, 0}, {"DLLName", e.dllName, 0}, {"Name", e.name, 0}, {"Enum", nullptr, e.number},
                  {"Type", e.type, 0}, {"Style", "Master", 0}});
    std::vector<ExpectedValue> opc = {{"DLL", e.dll, 0}, {"DLLName", e.dllName, 0}, {"Help", "", 0}, {"Name", e.opcName, 0}};
    if (e.test)
        opc.push_back({"Test", "", 0});
    opc.insert(opc.end(), {{"Wrapped", nullptr, 1}, {"Enum", nullptr, e.number}, {"Type", e.type, 0}, {"Style", "Master", 0}});
    ExpectValues(std::string(kOpcProtocols) + "\\" + e.opcEntry, opc);
}

}  // namespace drivertest

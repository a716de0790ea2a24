// What the driver test programs share: a driver loaded by its registered file name,
// a private registry folder, regdriver runs, and checks of registered values.
#pragma once

#include "LoadDriver.h"
#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace driver_test {

inline std::vector<CString> TableNames(CProtocolInfo& info)
{
    CStringArray names;
    info.EnumerateTableNames(names);
    return std::vector<CString>(names.begin(), names.end());
}

inline std::vector<CString> ModelNames(CProtocolInfo& info)
{
    CStringArray models;
    info.EnumeratePLCModels(models);
    return std::vector<CString>(models.begin(), models.end());
}

inline std::vector<BYTE> Bytes(const CByteArray& bytes) { return std::vector<BYTE>(bytes.GetData(), bytes.GetData() + bytes.GetSize()); }

struct ExpectedValue {
    const char* name;
    const char* text;  // null: a DWORD
    DWORD number;
};

// The key holds exactly these values, in this order.
inline void ExpectValues(const char* key, const std::vector<ExpectedValue>& expected)
{
    SCOPED_TRACE(key);
    std::vector<Registry::ValueInfo> values;
    ASSERT_TRUE(Registry::ReadValues(HKEY_LOCAL_MACHINE, key, values));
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

// The key has exactly these subkeys.
inline void ExpectSubKeys(const char* key, const std::vector<CString>& expected)
{
    SCOPED_TRACE(key);
    CStringArray names;
    ASSERT_TRUE(Registry::ListSubKeys(HKEY_LOCAL_MACHINE, key, names));
    EXPECT_EQ(std::vector<CString>(names.begin(), names.end()), expected);
}

// A fresh registry folder for each test, removed afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KS_DRIVER_DIR", KS_TEST_DRIVER_DIR, 0);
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

    // A driver serving one protocol `entry` (the same name under both keys):
    // registered twice, each key holds exactly that entry with exactly these
    // values, and the registered record loads the driver on its first model.
    static void ExpectRegistersOneEntry(const char* dllName, const char* entry, DWORD number,
                                        const std::vector<ExpectedValue>& vantrel, const std::vector<ExpectedValue>& opc)
    {
        const std::string vantrelKey = "Software\\Kestrine Solutions\\Vantrel\\Protocols";
        const std::string opcKey = "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(RunRegdriver(dllName), 0);
            ExpectSubKeys(vantrelKey.c_str(), {entry});
            ExpectSubKeys(opcKey.c_str(), {entry});
            ExpectValues((vantrelKey + "\\" + entry).c_str(), vantrel);
            ExpectValues((opcKey + "\\" + entry).c_str(), opc);
        }
        SProtocolInfo info;
        ASSERT_TRUE(CKSRegAccess::ReadProtocolInfo(entry, info, 0));
        EXPECT_EQ(info.m_dwProtocol, number);
        DriverPtr driver(CProtocolInfo::CreateProtocolInfo(info));
        ASSERT_NE(driver, nullptr) << "the registered record loads the driver";
        EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    }

    std::string m_folder;
    std::string m_saved;
};

// One line per table of the current model: what an engineer reads of it.
inline std::string DescribeTable(CTableDefinition& t)
{
    static const char* const kRadix[] = {"oct", "hex", "dec", "alpha"};
    CKSLocation* o = t.GetFirstValidOffset();
    std::string line = std::string(t.GetTableName()->GetString()) + " | " + t.GetTableDescription()->GetString() + " | " +
                       std::to_string(o->GetMinLocation()) + "-" + std::to_string(o->GetMaxLocation()) + " " +
                       std::to_string(o->GetFormatLength()) + " " + kRadix[o->GetNumberBase() & 3];
    if (CKSLocation* f = o->GetFriendLocation()) {
        line += " / " + std::to_string(f->GetMinLocation()) + "-" + std::to_string(f->GetMaxLocation()) + " " +
                std::to_string(f->GetFormatLength()) + " " + kRadix[f->GetNumberBase() & 3] + " '" +
                f->GetDelimiter().GetString() + "'";
    }
    line += std::string(" | ") + GetBaseUnitString(t.GetProtocolBaseUnit()).GetString() + " | " + std::to_string(t.GetMaxBlockSize());
    if (t.IsTableReadOnly())
        line += " | RO";
    if (t.IsTableWriteOnly())
        line += " | WO";
    if (!t.GetBitOffsetDelimiter()->IsEmpty())
        line += std::string(" | bit '") + t.GetBitOffsetDelimiter()->GetString() + "'";
    return line;
}

inline std::vector<std::string> DescribeTables(CProtocolInfo& info)
{
    std::vector<std::string> lines;
    info.ResetTableDefinitionList();
    while (CTableDefinition* t = info.GetNextTableDefinition())
        lines.push_back(DescribeTable(*t));
    return lines;
}

// An external address on a model: accepted as `table` and written back as `text`,
// or (table null) rejected with `text` as the error.
struct AddressCase {
    int model;
    const char* address;
    const char* table;
    std::string text;
};

inline void ExpectAddress(CProtocolInfo& driver, const AddressCase& c)
{
    SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
    driver.SetPLCModelIndex(c.model);
    CKSLocation offset;
    CString table;
    CString address(c.address);
    CString error;
    bool ok = driver.GetOffsetFromRemoteAddress(offset, table, &address, error);
    ASSERT_EQ(ok, c.table != nullptr) << error.GetString();
    if (!ok) {
        EXPECT_EQ(error, c.text.c_str());
        return;
    }
    EXPECT_EQ(table, c.table);
    CString back;
    ASSERT_TRUE(driver.GetRemoteAddressFromOffset(back, &offset, &table, error)) << error.GetString();
    EXPECT_EQ(back, c.text.c_str());
}

struct AdviceCase {
    int model;
    const char* address;
    OFFSET_ADVICE advice;
};

inline void ExpectAdvice(CProtocolInfo& driver, const AdviceCase& c)
{
    SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
    CString address(c.address);
    CString error;
    // Start from an answer no case expects, so an untouched result shows.
    OFFSET_ADVICE advice = c.advice == OFFSET_ADVICE::Excluded ? OFFSET_ADVICE::Usable : OFFSET_ADVICE::Excluded;
    ASSERT_TRUE(driver.GetAddressAdvice(address, advice, error, c.model)) << error.GetString();
    EXPECT_EQ(advice, c.advice);
}

// The packed form of an address on the current model `model`; {0xEE} means the
// bytes were left as they were. The model argument given to CompressAddress is
// `argument`, so a driver that packs by its current model shows it ignores it.
struct CompressCase {
    int model;
    const char* address;
    std::vector<BYTE> bytes;
};

inline void ExpectCompressed(CProtocolInfo& driver, const CompressCase& c, int argument)
{
    SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
    driver.SetPLCModelIndex(c.model);
    CByteArray bytes;
    bytes.Add(0xEE);
    driver.CompressAddress(c.address, bytes, argument);
    EXPECT_EQ(Bytes(bytes), c.bytes);
    EXPECT_EQ(driver.GetPLCModelIndex(), c.model);
}

}  // namespace driver_test

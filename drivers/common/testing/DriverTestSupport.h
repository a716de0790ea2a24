// What the driver test programs share: a driver loaded by its registered file name,
// a private registry folder, regdriver runs, and checks of registered values.
#pragma once

#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace driver_test {

struct DriverDeleter {
    void operator()(CProtocolInfo* info) const { DeleteProtocolInfo(info); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

// Run by hand a test program finds the build's drivers; CTest sets the folder.
inline DriverPtr LoadDriver(const char* dllName)
{
    setenv("KS_DRIVER_DIR", KS_TEST_BINARY_DIR "/drivers", 0);
    CString name(dllName);
    return DriverPtr(CProtocolInfo::CreateProtocolInfo(&name));
}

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

// A fresh registry folder for each test, removed afterwards.
class RegistryTest : public ::testing::Test {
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

}  // namespace driver_test

// The host-link PLC driver, loaded by its registered name: registration, its two
// models with the same eleven tables, the "TC"/"TCP" prefixes, the three-byte form
// and the read-only and write-only areas.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the driver through the interface of the loaded library, with a newly loaded driver for
// each test of this fixture. Most tests are lists of cases that begin with the model index,
// counted from 1, and are passed one by one to shared helpers. They follow an address through its
// table lookup, its packed form and the advice on its use.
class Tiberly : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Tiberly.dll");
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

// Both models are held against the same list, so a table that differs in one of them fails the
// second comparison.
TEST_F(Tiberly, ModelsAndTables)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Single Link Device", "Multi Link Device"}));
    EXPECT_EQ(driver->GetModelName(), "Single Link Device");
    const std::vector<std::string> tables = {
        "MM Table | PLC type | 0-0 5 dec | Byte | 1 | RO | bit '.'",
        "MS Table | Status table | 0-17 5 dec | Byte | 18 | RO | bit '.'",
        "SC Table | PLC status table | 0-0 5 dec | Byte | 1 | WO | bit '.'",
        "MF Table | Error status | 0-1 5 dec | Word | 2 | RO | bit '.'",
        "IR Table | Inputs and outputs table | 0-65535 5 dec | Word | 29 | bit '.'",
        "HR Table | Holding registers table | 0-65535 5 dec | Word | 29 | bit '.'",
        "AR Table | Auxiliary table | 0-65535 5 dec | Word | 29 | bit '.'",
        "LR Table | Link table | 0-65535 5 dec | Word | 29 | bit '.'",
        "TC Table | Timer and counter status table | 0-65535 5 dec | Packed Bit | 88",
        "DM Table | Data memory table | 0-65535 5 dec | Word | 29 | bit '.'",
        "TCP Table | Timer and counter table | 0-65535 5 dec | Word | 29 | bit '.'",
    };
    EXPECT_EQ(DescribeTables(*driver), tables);
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(DescribeTables(*driver), tables);
}

TEST_F(Tiberly, WarningsOnlyWhenAskedFor)
{
    CDeviceProperties* device = driver->GetDeviceProperties();
    // Read before the call below, since that call is what fills the matrix.
    EXPECT_EQ(device->m_ModelWarnings.GetSize(), 0) << "the constructor leaves the matrix alone";
    driver->ModelChangeWarnings();
    // Two models give 2 x 2 entries; the size is asserted first because the loop reads all four.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(device->m_ModelWarnings[i], 0);
}

TEST_F(Tiberly, Addresses)
{
    // The length limits count the prefix: five digits allow 7 characters for "DM" but 8 for "TCP",
    // and at least one digit must follow. "TCP" alone is thus a prefix without a number and not
    // "TC" with a bad one. Length is checked before range, so DM123456 is reported as too long,
    // while DM65536 has the right length and fails on its value.
    const AddressCase cases[] = {
        {1, "dm100", "DM Table", "DM00100"},
        {1, "MM0", "MM Table", "MM00000"},
        {1, "TC5", "TC Table", "TC00005"},
        {1, "TCP5", "TCP Table", "TCP00005"},
        {2, "tcp65535", "TCP Table", "TCP65535"},
        {1, "HR65535", "HR Table", "HR65535"},
        {1, "MS18", nullptr, "The offset specified is out of range, the valid range is 00000-00017 for the selected table"},
        {1, "MM1", nullptr, "The offset specified is out of range, the valid range is 00000-00000 for the selected table"},
        {1, "DM123456", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table DM Table"},
        {1, "TCP123456", nullptr, "The external address specified has too many characters, it should be 8 characters max for the table TCP Table"},
        {1, "TC", nullptr, "The external address specified has too few characters, it should be at least 3 characters for the table TC Table"},
        {1, "TCP", nullptr, "The external address specified has too few characters, it should be at least 4 characters for the table TCP Table"},
        {1, "D", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {2, "XY12", nullptr, "The table XY is not valid on the device Multi Link Device"},
        {1, "DM65536", nullptr, "The offset specified is out of range, the valid range is 00000-65535 for the selected table"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Tiberly, ThreeByteForm)
{
    // The first byte is the table's row number and the next two are the value, low byte first: 100
    // becomes 0x64, 0x00 and 65535 becomes 0xFF, 0xFF. "XY12" still packs its 12 after area code
    // 0, the code that "MM" also has.
    const CompressCase cases[] = {
        {1, "DM00100", {0x09, 0x64, 0x00}},
        {1, "TCP00005", {0x0A, 0x05, 0x00}},
        {1, "HR65535", {0x05, 0xFF, 0xFF}},
        {1, "TC00005", {0x08, 0x05, 0x00}},
        {1, "dm12", {0x09, 12, 0}},
        {2, "SC0", {0x02, 0, 0}},
        {1, "MS18", {0x01, 18, 0}},  // not checked first
        {1, "XY12", {0x00, 12, 0}},
        {1, "DM1234567", {0x09, 0x39, 0x30}},  // five characters: 12345
        {1, "", {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 2);
}

TEST_F(Tiberly, AdviceAndStations)
{
    // The advice comes from the flags of the table rows: "SC" is the write-only area, "MM", "MS"
    // and "MF" are read-only, and "DM" has neither flag.
    const AdviceCase cases[] = {
        {1, "SC0", OFFSET_ADVICE::WriteOnly}, {1, "MM0", OFFSET_ADVICE::ReadOnly}, {1, "MS5", OFFSET_ADVICE::ReadOnly},
        {1, "MF1", OFFSET_ADVICE::ReadOnly},  {1, "DM5", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("99", error, 1));
    EXPECT_TRUE(driver->ValidateDeviceAddress("0", error, 1));
    // "100" is refused for its length, as the message below shows: stations have at most two
    // digits.
    EXPECT_FALSE(driver->ValidateDeviceAddress("100", error, 1));
    EXPECT_EQ(error, "The device address specified has too many characters, it should be 2 characters max");
}

TEST_F(Tiberly, TablesStandAtAnyModelIndex) { ExpectTablesAtAnyModelIndex(*driver); }

// "DM" stands for the tables with the full range of 0 to 65535.
TEST_F(Tiberly, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "DM"); }

using TiberlyRegistration = OtherMakerRegistration;

TEST_F(TiberlyRegistration, HostLinkEntry)
{
    // The module name must match the one that the fixture loads.
    ExpectRegistered({"Tiberly.dll", "Tiberly", "Tiberly Protocol.dll", "Tiberly", "Tiberly", 8, "Serial", "Master", 1});
}

}  // namespace

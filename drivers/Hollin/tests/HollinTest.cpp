// The PPI driver, loaded by its registered name: registration, the ranges of its
// eight CPU models, the warnings between them, addresses, the four-byte form with
// the panel address, and that setting in packed bytes and string lists.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/PlcProperties.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the PPI driver through the object that LoadDriver returns, together with its own settings
// object, which is picked out of the driver's property list. Tests change the panel address
// directly in those settings and then look for it in packed addresses, packed properties and
// string lists. Where settings are read back, further drivers are loaded so that the values cannot
// come from the first one.
CHollinProperties* SettingsOf(CProtocolInfo& driver)
{
    CPropertiesArray properties;
    driver.AddProperties(properties);
    // The size is checked before the second entry is read, and the cast gives null for another
    // type, so a wrong list fails in SetUp and does not crash.
    return properties.GetSize() == 2 ? dynamic_cast<CHollinProperties*>(properties[1]) : nullptr;
}

class Hollin : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Hollin.dll");
        ASSERT_NE(driver, nullptr);
        settings = SettingsOf(*driver);
        ASSERT_NE(settings, nullptr);
    }
    DriverPtr driver;
    // Points at the settings the driver listed, so it is not deleted here and must not be used
    // after the driver is gone.
    CHollinProperties* settings = nullptr;
};

// The tables of a model from its ranges: I/Q, M, V, counters and timers, with the
// digits of each and the block sizes of inputs and memory.
std::vector<std::string> Expected(const char* io, const char* m, const char* sm, const char* v, const char* ct, int ioBlock,
                                  int mBlock)
{
    const std::string b = std::to_string(ioBlock);
    // The lines follow the order of kHollinTables. Blocks of 180, 222 and 64 are the same on all
    // models, so only the I/Q and M blocks are parameters.
    return {
        std::string("I Table | Discrete Inputs | ") + io + " | Byte | " + b,
        std::string("Q Table | Discrete Outputs | ") + io + " | Byte | " + b,
        std::string("M Table | Internal Memory | ") + m + " | Byte | " + std::to_string(mBlock),
        std::string("SM Table | Special Memory | ") + sm + " | Byte | 180 | RO",
        std::string("V Table | Variable Memory | ") + v + " | Byte | 222",
        std::string("C Table | Counters | ") + ct + " | Word | 64 | RO",
        std::string("CS Table | Counter Status | ") + ct + " | Bit | 64 | RO",
        std::string("T Table | Timers | ") + ct + " | Word | 64 | RO",
        std::string("TS Table | Timer Status | ") + ct + " | Bit | 64 | RO",
    };
}

TEST_F(Hollin, ModelsAndTheirRanges)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"212", "214", "215", "216", "221", "222", "224", "Other"}));
    // No model has been set yet: unlike the drive driver, this one starts on its first model.
    EXPECT_EQ(driver->GetModelName(), "212");
    const char* sm = "0-179 3 dec";
    const char* all = "0-65535 5 dec";
    const std::vector<std::string> models[] = {
        Expected("0-7 1 dec", "0-15 2 dec", sm, "0-1023 4 dec", "0-63 2 dec", 8, 16),
        Expected("0-7 1 dec", "0-31 2 dec", sm, "0-4095 4 dec", "0-127 3 dec", 8, 32),
        Expected("0-7 1 dec", "0-31 2 dec", sm, "0-5119 4 dec", "0-255 3 dec", 8, 32),
        Expected("0-7 1 dec", "0-31 2 dec", sm, "0-5119 4 dec", "0-255 3 dec", 8, 32),
        Expected("0-15 2 dec", "0-31 2 dec", sm, "0-2047 4 dec", "0-255 3 dec", 16, 32),
        Expected("0-15 2 dec", "0-31 2 dec", sm, "0-2047 4 dec", "0-255 3 dec", 16, 32),
        Expected("0-15 2 dec", "0-31 2 dec", sm, "0-5119 4 dec", "0-255 3 dec", 16, 32),
        Expected(all, all, all, all, all, 16, 32),
    };
    // Model indexes begin at 1 and the array at 0.
    for (int model = 1; model <= 8; ++model) {
        driver->SetPLCModelIndex(model);
        EXPECT_EQ(DescribeTables(*driver), models[model - 1]) << model;
    }
    // One past the last model no row applies, so the list is empty.
    driver->SetPLCModelIndex(9);
    EXPECT_TRUE(DescribeTables(*driver).empty());
}

TEST_F(Hollin, WarningMatrix)
{
    // Rows are the model being left and columns the chosen one, as in the driver's matrix. It is
    // written out again here so that a slip in either copy shows up.
    const WORD expected[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 2, 2, 0, 0}, {2, 2, 0, 0, 2, 2, 0, 0}, {2, 2, 0, 0, 2, 2, 0, 0},
        {2, 2, 2, 2, 0, 0, 0, 0}, {2, 2, 2, 2, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2, 0, 0}, {2, 2, 2, 2, 2, 2, 2, 0},
    };
    CDeviceProperties* device = driver->GetDeviceProperties();
    // Eight by eight entries; the size is checked first because the loop below depends on a full
    // matrix.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 64);
    for (int from = 1; from <= 8; ++from)
        for (int to = 1; to <= 8; ++to)
            EXPECT_EQ(device->GetModelChangeWarning(from, to), expected[from - 1][to - 1]) << from << "->" << to;
    EXPECT_EQ(device->GetModelChangeWarning(7, 5), 2);  // 224 to 221
}

TEST_F(Hollin, Addresses)
{
    // The written-back address is padded to the digits of the model: "V100" becomes "V0100" on
    // model 1, while "V123" becomes "V00123" on model 8, where V has five digits. On model 1 "I8"
    // fits the length but passes the last offset 7, whereas "I10" is already refused as too long.
    // "CS" alone is read as the status area without an offset, not as C followed by S.
    const AddressCase cases[] = {
        {1, "V100", "V Table", "V0100"},
        {2, "c5", "C Table", "C005"},
        {2, "CS5", "CS Table", "CS005"},
        {2, "TS127", "TS Table", "TS127"},
        {2, "T0", "T Table", "T000"},
        {1, "SM179", "SM Table", "SM179"},
        {1, "I7", "I Table", "I7"},
        {5, "Q15", "Q Table", "Q15"},
        {8, "V65535", "V Table", "V65535"},
        {8, "V123", "V Table", "V00123"},
        {1, "I8", nullptr, "The offset specified is out of range, the valid range is 0-7 for the selected table"},
        {1, "I10", nullptr, "The external address specified has too many characters, it should be 2 characters max for the table I Table"},
        {1, "CS", nullptr, "The external address specified has too few characters, it should be at least 3 characters for the table CS Table"},
        {1, "C", nullptr, "The external address specified has too few characters, it should be at least 2 characters for the table C Table"},
        {1, "S", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {1, "SX1", nullptr, "The table SX is not valid on the device 212"},
        {3, "X1", nullptr, "The table X is not valid on the device 215"},
        {1, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Hollin, FourByteFormCarriesThePanelAddress)
{
    settings->m_dwPanelAddress = 0x102;  // only the low byte travels
    // Bytes are area code, offset low byte first, then the panel address. 123 is 0x7B and gives
    // 0x7B, 0x00; "ts63" shows that small letters are accepted. An unknown area or an empty text
    // still carries the panel byte.
    const CompressCase cases[] = {
        {8, "V65535", {4, 0xFF, 0xFF, 0x02}},
        {8, "V00123", {4, 0x7B, 0x00, 0x02}},
        {1, "I7", {0, 7, 0, 2}},
        {1, "Q7", {1, 7, 0, 2}},
        {1, "M15", {2, 15, 0, 2}},
        {1, "SM179", {3, 179, 0, 2}},
        {1, "C63", {5, 63, 0, 2}},
        {1, "CS63", {6, 63, 0, 2}},
        {1, "T63", {7, 63, 0, 2}},
        {1, "ts63", {8, 63, 0, 2}},
        {1, "X1", {0, 0, 0, 2}},
        {1, "", {0, 0, 0, 2}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 3);
}

TEST_F(Hollin, StationsAndSettings)
{
    CString error;
    // 128 is the last station, so 129 is the first one refused.
    EXPECT_TRUE(driver->ValidateDeviceAddress("128", error, 1));
    EXPECT_FALSE(driver->ValidateDeviceAddress("129", error, 1));

    // Neither 6 nor model 7 is what a new driver starts with, so finding them in the other driver
    // shows that they were carried over.
    settings->m_dwPanelAddress = 6;
    driver->SetPLCModelIndex(7);
    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    DriverPtr other = LoadDriver("Hollin.dll");
    ASSERT_TRUE(other->UnPackProperties(&packed));
    EXPECT_EQ(SettingsOf(*other)->m_dwPanelAddress, 6u);
    EXPECT_EQ(other->GetModelName(), "224");

    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    // The list opens with the name of the settings class in brackets.
    EXPECT_EQ(list.GetHead(), "[CHollinProperties]");
    // A third driver is used because the second already holds the value 6 from the packed bytes.
    DriverPtr third = LoadDriver("Hollin.dll");
    EXPECT_TRUE(third->UpdateFromStringList(&list));
    EXPECT_EQ(SettingsOf(*third)->m_dwPanelAddress, 6u);
    // A list headed by another class's name must be refused and not read as this driver's
    // settings.
    CStringList foreign;
    foreign.AddTail("[CMitsubishiProperties]");
    EXPECT_FALSE(third->UpdateFromStringList(&foreign));
}

TEST_F(Hollin, HostileAddresses)
{
    // One area with two letters and one with a single letter, so that both ways of splitting off
    // the prefix are tried.
    ExpectHostileAddressesRefused(*driver, "SM");
    ExpectHostileAddressesRefused(*driver, "V");
}

using HollinRegistration = OtherMakerRegistration;

TEST_F(HollinRegistration, PpiEntry)
{
    ExpectRegistered({"Hollin.dll", "Siemens Hollin PPI", "Siemens Hollin PPI.dll", "Siemens Hollin PPI", "Siemens Hollin PPI",
                      25, "Serial", "Master", 1});
}

}  // namespace

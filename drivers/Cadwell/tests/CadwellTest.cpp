// The PLC series driver, loaded by its registered name: registration, its twelve
// tables in list order with their own codes, the prefixes and the checked byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the driver through its loaded library instead of constructing the class directly. The
// fixture loads a fresh driver before each of its tests, and these compare the table list, parse
// addresses into tables and back, and pack addresses into bytes. The registration test uses a
// separate fixture and needs no loaded driver from this one.
class Cadwell : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Cadwell.dll");
        // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
        // the driver without checking it again.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Cadwell, Tables)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    // The whole list is compared at once, so a missing, extra or reordered table fails as surely
    // as a wrong range. Inputs, outputs and memory share one numbering without overlap: 0-199,
    // 200-399 and 400-999.
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "X Table | External inputs | 0-199 3 dec | Packed Bit | 29",
                                           "BX Table | External inputs as bytes | 0-199 3 dec | Byte | 29",
                                           "WX Table | External inputs as words | 0-199 3 dec | Word | 14",
                                           "Y Table | External outputs | 200-399 3 dec | Packed Bit | 29",
                                           "BY Table | External outputs as bytes | 200-399 3 dec | Byte | 29",
                                           "WY Table | External outputs as words | 200-399 3 dec | Word | 14",
                                           "M Table | Internal memory | 400-999 3 dec | Packed Bit | 29",
                                           "BM Table | Internal memory as bytes | 400-999 3 dec | Byte | 29",
                                           "WM Table | Internal memory as words | 400-999 3 dec | Word | 14",
                                           "TC Table | Timer counter contacts | 0-95 3 dec | Packed Bit | 29",
                                           "TV Table | Timer counter current value | 100-195 3 dec | Word | 29 | bit '.'",
                                           "TP Table | Timer counter preset | 200-295 3 dec | Word | 29 | bit '.'",
                                       }));
}

TEST_F(Cadwell, Addresses)
{
    // A null table name marks an address that must be refused with the text after it. Accepted
    // ones come back in upper case and padded to three digits: "x5" becomes "X005". "B" and "T"
    // alone need a second letter, hence the minimum of 2 in their message, while an empty address
    // reports 1. "Y2000" fails on length, one letter and three digits being the limit, before its
    // range matters.
    const AddressCase cases[] = {
        {0, "Y200", "Y Table", "Y200"},
        {0, "x5", "X Table", "X005"},
        {0, "bx199", "BX Table", "BX199"},
        {0, "WM999", "WM Table", "WM999"},
        {0, "TC95", "TC Table", "TC095"},
        {0, "TP295", "TP Table", "TP295"},
        {0, "Y150", nullptr, "The offset specified is out of range, the valid range is 200-399 for the selected table"},
        {0, "TV99", nullptr, "The offset specified is out of range, the valid range is 100-195 for the selected table"},
        {0, "B", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {0, "T", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {0, "BQ1", nullptr, "The table B is not valid on the device "},
        {0, "WZ1", nullptr, "The table W is not valid on the device "},
        {0, "TX1", nullptr, "The table TX is not valid on the device "},
        {0, "Q12", nullptr, "The table Q is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
        {0, "Y2000", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table Y Table"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Cadwell, CheckedByteForm)
{
    // The first byte is the table code, then the offset follows with its low byte first: 999 is
    // 0x03E7, so "WM999" ends in E7 03. A lone 0xEE stands for an address that packed nothing,
    // such as "Y150", which lies below the outputs' first offset of 200.
    const CompressCase cases[] = {
        {0, "Y200", {0x01, 0xC8, 0x00}}, {0, "WM999", {0x0B, 0xE7, 0x03}}, {0, "TV100", {0x04, 0x64, 0x00}},
        {0, "bx5", {0x06, 5, 0}},        {0, "TC0", {0x03, 0, 0}},         {0, "Y150", {0xEE}},
        {0, "Q12", {0xEE}},              {0, "", {0xEE}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Cadwell, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "BX"); }

using CadwellRegistration = OtherMakerRegistration;

// The alias gives this test its own suite name while reusing the shared registration fixture.
TEST_F(CadwellRegistration, SeriesEntry)
{
    ExpectRegistered({"Cadwell.dll", "Cadwell", "Cadwell Protocol.dll", "Cadwell Series", "Cadwell Series", 13, "Serial", "Master", 0});
}

}  // namespace

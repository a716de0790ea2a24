// The tag reader driver, loaded by its registered name: registration, the four
// areas, address syntax, the checked three-byte form, advice and device addresses.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Loads the driver by its dll name for each test and checks its four areas through table
// descriptions, addresses and packed bytes. The reader has no models, so the cases pass model 0
// and messages that would name the device end after a blank. Unlike a plain prefix conversion,
// packing here refuses what the parser refuses.
class Ebbridge : public LoadedDriverTest {
protected:
    Ebbridge() : LoadedDriverTest("Ebbridge.dll") {}
};

TEST_F(Ebbridge, FourAreas)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "T Table | Tag Data | 0-55 2 dec | Byte | 56",
                                           "S Table | String Data | 0-112 3 dec | Byte | 113",
                                           "C Table | Control Data | 0-2 1 dec | Byte | 1",
                                           "N Table | Unique Identifier | 0-0 1 dec | Double Word | 1 | RO",
                                       }));
}

// The bounds are passed as text because the message shows them at the table's own width: "00" to
// "55" for T, "000" to "112" for S.
std::string OutOfRange(const char* first, const char* last)
{
    return std::string("The offset specified is out of range, the valid range is ") + first + "-" + last + " for the selected table";
}

TEST_F(Ebbridge, ExternalAddressesToTablesAndBack)
{
    // Missing digits are filled in on the way back, so t5 becomes T05. T56 has a fitting length
    // and fails on the range, while T123 is already one character too long.
    const AddressCase cases[] = {
        {0, "t5", "T Table", "T05"},
        {0, "T55", "T Table", "T55"},
        {0, "S112", "S Table", "S112"},
        {0, "c2", "C Table", "C2"},
        {0, "N0", "N Table", "N0"},
        {0, "T56", nullptr, OutOfRange("00", "55")},
        {0, "S113", nullptr, OutOfRange("000", "112")},
        {0, "C3", nullptr, OutOfRange("0", "2")},
        {0, "N1", nullptr, OutOfRange("0", "0")},
        {0, "T123", nullptr, "The external address specified has too many characters, it should be 3 characters max for the table T Table"},
        {0, "Q1", nullptr, "The table Q is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Ebbridge, CheckedThreeByteForm)
{
    // Table code first, then the offset: S112 is code 1 and 112 = 0x70. The third byte is 0 in
    // these rows, whose offsets all fit in one byte. An offset out of range and an unknown table
    // both give the single byte 0xEE.
    const CompressCase cases[] = {
        {0, "S112", {1, 0x70, 0}},
        {0, "C2", {2, 2, 0}},
        {0, "N0", {3, 0, 0}},
        {0, "t5", {0, 5, 0}},
        {0, "T56", {0xEE}},
        {0, "Q1", {0xEE}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Ebbridge, AdviceAndDeviceAddresses)
{
    ExpectAdvice(*driver, {0, "N0", OFFSET_ADVICE::ReadOnly});
    ExpectAdvice(*driver, {0, "T0", OFFSET_ADVICE::Usable});
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("51", error, 0));
    EXPECT_FALSE(driver->ValidateDeviceAddress("52", error, 0));
    // "52" has the permitted two digits, so it is the range 00 to 51 that refuses it, in the same
    // words as for a table offset.
    EXPECT_EQ(error, OutOfRange("00", "51").c_str());
}

TEST_F(Ebbridge, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "S"); }

using EbbridgeRegistration = OtherMakerRegistration;

TEST_F(EbbridgeRegistration, Entry)
{
    ExpectRegistered({"Ebbridge.dll", "Ebbridge", "Ebbridge Protocol.dll", "Ebbridge", "Ebbridge", 36, "Serial", "Master", 0});
}

}  // namespace

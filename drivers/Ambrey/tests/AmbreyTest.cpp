// The compact controller driver, loaded by its registered name: registration, its
// twelve tables, the one- and two-letter prefixes, and the unchecked byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Loads the driver by its library name afresh for each test of this fixture and compares its
// answers with rows of expected values. The rows cover the table list, the parsing of typed
// addresses with their error messages, and the packing into bytes, which accepts more than the
// parser does. The registration test uses a shared fixture instead and needs no loaded driver from
// here.
class Ambrey : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Ambrey.dll");
        // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
        // the driver without a check.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Ambrey, Tables)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    // The order is part of the check: it is the order of the driver's rows, whose numbers are also
    // the packed table codes.
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "E Table | Inputs | 0-255 3 dec | Word | 16",
                                           "A Table | Outputs | 0-255 3 dec | Word | 16",
                                           "M Table | Flags | 0-9999 4 dec | Word | 16",
                                           "R Table | Registers | 0-255 3 dec | Word | 16",
                                           "T Table | Pulse Timer Status | 0-255 3 dec | Packed Bit | 16",
                                           "TA Table | Switch-Off Timer Status | 0-255 3 dec | Packed Bit | 16",
                                           "TE Table | Switch-On Timer Status | 0-255 3 dec | Packed Bit | 16",
                                           "TV Table | Timer Preset | 0-255 3 dec | Word | 16",
                                           "TW Table | Timer Word | 0-255 3 dec | Word | 16",
                                           "Z Table | Counter Status | 0-255 3 dec | Packed Bit | 16",
                                           "ZV Table | Counter Preset | 0-255 3 dec | Word | 16",
                                           "ZW Table | Counter Word | 0-255 3 dec | Word | 16",
                                       }));
}

TEST_F(Ambrey, Addresses)
{
    // Accepted rows give the typed text, its table and the text padded to the table's digits, so
    // "t12" becomes "T012". Refused rows have a null table and the message instead. "M10000" fails
    // by length, one letter and four digits being the limit, while "E256" has a fitting length but
    // passes the last offset 255. The messages about an unknown table end in a blank because the
    // model name put there is empty.
    const AddressCase cases[] = {
        {0, "E12", "E Table", "E012"},
        {0, "t12", "T Table", "T012"},
        {0, "TA12", "TA Table", "TA012"},
        {0, "te1", "TE Table", "TE001"},
        {0, "TV255", "TV Table", "TV255"},
        {0, "TW0", "TW Table", "TW000"},
        {0, "Z7", "Z Table", "Z007"},
        {0, "ZV7", "ZV Table", "ZV007"},
        {0, "ZW255", "ZW Table", "ZW255"},
        {0, "M9999", "M Table", "M9999"},
        {0, "M100", "M Table", "M0100"},
        {0, "R255", "R Table", "R255"},
        {0, "M10000", nullptr, "The external address specified has too many characters, it should be 5 characters max for the table M Table"},
        {0, "TX12", nullptr, "The table TX is not valid on the device "},
        {0, "ZA12", nullptr, "The table ZA is not valid on the device "},
        {0, "Q1", nullptr, "The table Q is not valid on the device "},
        {0, "T", nullptr, "The external address specified has too few characters, it should be at least 2 characters for the table T Table"},
        {0, "E256", nullptr, "The offset specified is out of range, the valid range is 000-255 for the selected table"},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Ambrey, UncheckedByteForm)
{
    // The three bytes are the table code and the number, low byte first: 1234 is 0x04D2, so
    // "M1234" gives 02 D2 04. "M12345" gives the same because only four digits are read, and
    // "E999" packs 0x03E7 in spite of its range. An unknown prefix gives three zero bytes, which
    // is also what offset 0 of table E packs to.
    const CompressCase cases[] = {
        {0, "E012", {0x00, 0x0C, 0x00}}, {0, "M1234", {0x02, 0xD2, 0x04}}, {0, "ZW255", {0x0B, 0xFF, 0x00}},
        {0, "TX12", {0x00, 0x00, 0x00}}, {0, "TA012", {0x05, 12, 0}},     {0, "T012", {0x04, 12, 0}},
        {0, "T", {0, 0, 0}},             {0, "Z", {0, 0, 0}},             {0, "E999", {0x00, 0xE7, 0x03}},
        {0, "", {0, 0, 0}},              {0, "M12345", {0x02, 0xD2, 0x04}},
        // What the driver accepts in lower case packs as its upper-case form.
        {0, "e012", {0x00, 0x0C, 0x00}}, {0, "m1234", {0x02, 0xD2, 0x04}}, {0, "ta012", {0x05, 12, 0}},
        {0, "zw255", {0x0B, 0xFF, 0x00}}, {0, "t", {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Ambrey, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "TA"); }

using AmbreyRegistration = OtherMakerRegistration;

// The alias gives the shared fixture a suite name of its own, so the result is listed under this
// driver.
TEST_F(AmbreyRegistration, ControllerEntry)
{
    ExpectRegistered({"Ambrey.dll", "Ambrey FEC", "Ambrey Protocol.dll", "Ambrey FEC", "Ambrey FEC", 19, "Serial", "Master", 0});
}

}  // namespace

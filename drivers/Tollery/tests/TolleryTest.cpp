// The memory-key reader driver, loaded by its registered name: registration, the
// five tables, address syntax, the checked three-byte form and the one-digit
// hexadecimal device address.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Loads Tollery.dll through the shared fixture and compares what the driver reports with literal
// expectations: tables, parsed addresses, packed bytes, device addresses and the registry entry.
// The tests are table-driven, with one row per input, and the shared helpers do the comparing.
class Tollery : public LoadedDriverTest {
protected:
    Tollery() : LoadedDriverTest("Tollery.dll") {}
};

TEST_F(Tollery, FiveTables)
{
    // The driver offers no models, which is why the expected error for "Z1" further down ends in a
    // blank after "device".
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "Data Table | Key data | 0-65534 5 dec | Byte | 100",
                                           "Logged Data Table | Key data in log format | 0-65534 5 dec | Byte | 100",
                                           "Write Data Index | Current write position in logged data | 0-65534 5 dec | Byte | 2",
                                           "Read Data Index | Current read position in logged data | 0-65534 5 dec | Byte | 2",
                                           "Key Control Table | Special Key Control Data Items | 0-1 5 dec | Bit | 1",
                                       }));
}

TEST_F(Tollery, ExternalAddressesToTablesAndBack)
{
    // A null table name means the address must be refused with the given text. Prefixes are
    // accepted in lower case and short numbers are padded, so "l100" comes back as "L00100".
    // D65535 and K2 lie one past the last offset, and "D000000" has seven characters where six are
    // allowed.
    const AddressCase cases[] = {
        {0, "D0", "Data Table", "D00000"},
        {0, "l100", "Logged Data Table", "L00100"},
        {0, "W65534", "Write Data Index", "W65534"},
        {0, "r2", "Read Data Index", "R00002"},
        {0, "K1", "Key Control Table", "K00001"},
        {0, "D65535", nullptr, "The offset specified is out of range, the valid range is 00000-65534 for the selected table"},
        {0, "K2", nullptr, "The offset specified is out of range, the valid range is 00000-00001 for the selected table"},
        {0, "D000000", nullptr, "The external address specified has too many characters, it should be 6 characters max for the table Data Table"},
        {0, "Z1", nullptr, "The table Z is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Tollery, CheckedThreeByteForm)
{
    // The first byte numbers the table in creation order, D 0 to K 4, and the offset follows low
    // byte first: 65534 is 0xFFFE, giving FE FF. K2 has a known prefix but is still refused for
    // its range.
    const CompressCase cases[] = {
        {0, "R65534", {3, 0xFE, 0xFF}},
        {0, "K1", {4, 1, 0}},
        {0, "l100", {1, 100, 0}},
        {0, "W2", {2, 2, 0}},
        {0, "D0", {0, 0, 0}},
        {0, "K2", {0xEE}},
        {0, "Z1", {0xEE}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 9);
}

TEST_F(Tollery, OneHexDigitDeviceAddress)
{
    struct Case {
        const char* text;
        const char* error;  // empty: valid
    } const cases[] = {
        {"0", ""},
        {"F", ""},
        {"f", ""},
        {"10", "The device address specified has too many characters, it should be 1 characters max"},
        {"G", "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        // The call must succeed exactly when no error is expected, so a row cannot pass on its
        // text alone.
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 0), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Tollery, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "L"); }

using TolleryRegistration = OtherMakerRegistration;

// The alias gives these tests their own suite name while reusing the shared registration fixture.
TEST_F(TolleryRegistration, Entry)
{
    ExpectRegistered({"Tollery.dll", "Serial Tollery", "Tollery Protocol.dll", "Serial Tollery", "Serial Tollery", 20, "Serial", "Master", 0});
}

}  // namespace

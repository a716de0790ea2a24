// The node-box driver, loaded by its registered name: registration, its one table,
// address syntax, the one-byte form and the device address.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Drives the loaded node-box driver through its one table: the table's description, external
// addresses in both directions, the packed byte and the device address. The address and device
// rows expect exact error texts, while the packing rows expect a byte for every input, because
// that form has no way to report a refusal.
class Marlock : public LoadedDriverTest {
protected:
    Marlock() : LoadedDriverTest("Marlock.dll") {}
};

TEST_F(Marlock, NoModelsAndOneTable)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(driver->GetPLCModelIndex(), 0);
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{"Data Table | Node Box Data | 0-255 3 dec | Word | 1"}));
    EXPECT_EQ(driver->GetDeviceProperties()->m_ModelWarnings.GetSize(), 0);
}

TEST_F(Marlock, ExternalAddressesToTablesAndBack)
{
    // The limits come from one letter plus one to three digits: "D" passes the table check but is
    // short of 2 characters, and "D1234" exceeds 4. "D255" and "D256" sit on either side of the
    // end of the range, and "D1x" has a good length but a bad digit.
    const AddressCase cases[] = {
        {0, "D000", "Data Table", "D000"},
        {0, "D7", "Data Table", "D007"},
        {0, "d12", "Data Table", "D012"},
        {0, "D255", "Data Table", "D255"},
        {0, "D256", nullptr, "The offset specified is out of range, the valid range is 000-255 for the selected table"},
        {0, "D", nullptr, "The external address specified has too few characters, it should be at least 2 characters for the table Data Table"},
        {0, "D1234", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table Data Table"},
        {0, "X12", nullptr, "The table X is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
        {0, "D1x", nullptr, "The offset specified has a decimal component which is not a valid decimal number"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Marlock, OneByteForm)
{
    // "X12", the empty text and a bare "D" all give 0, the same byte as "D000", so a caller cannot
    // tell a bad address from word 0 by the result.
    const CompressCase cases[] = {
        {0, "D255", {0xFF}},
        {0, "D007", {7}},
        {0, "d12", {12}},   // read in upper case like the conversions
        {0, "X12", {0}},
        {0, "", {0}},
        {0, "D", {0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 5);
}

TEST_F(Marlock, OnlyDeviceAddressZero)
{
    // Length and range are separate checks: "00" has the value 0 but is refused for its second
    // character, while "1" has the right length and fails on the range 0-0.
    struct Case {
        const char* text;
        const char* error;  // empty: valid
    } const cases[] = {
        {"0", ""},
        {"1", "The offset specified is out of range, the valid range is 0-0 for the selected table"},
        {"00", "The device address specified has too many characters, it should be 1 characters max"},
        {"", "The device address specified has too few characters, it should be at least 1 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new string for each row keeps one row's error from reaching the next; a valid address
        // must leave it empty.
        CString error;
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 0), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Marlock, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "D"); }

using MarlockRegistration = OtherMakerRegistration;

TEST_F(MarlockRegistration, NamedMarlockForTheOpcServer)
{
    ExpectRegistered({"Marlock.dll", "Marlock Protocol", "Marlock Protocol.dll", "Marlock Protocol", "Marlock", 29, "Serial", "Master", 0});
}

}  // namespace

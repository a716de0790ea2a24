// The register device driver, loaded by its registered name: registration, the two
// register tables, address syntax and the unchecked three-byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Drives the loaded register driver through the shared test helpers: its tables are described as
// text, external addresses go to a table and back, and addresses are packed into bytes. The
// address rows pass through the checks on length, table and range, while the packing rows show
// that the three-byte form skips them, so the same bad text can be refused in one and packed in
// the other.
class Lunmore : public LoadedDriverTest {
protected:
    Lunmore() : LoadedDriverTest("Lunmore.dll") {}
};

TEST_F(Lunmore, HoldingAndFloatingRegisters)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "Holding registers | Internal analog data | 1-65535 5 dec | Word | 8 | bit '.'",
                                           "Floating registers | Word swapped analog data for floating point items | 1-65535 5 dec | Word | 8 | bit '.'",
                                       }));
}

TEST_F(Lunmore, ExternalAddressesToTablesAndBack)
{
    // A null table marks a refusal, and the last text is then the error. The seven-character limit
    // is two letters plus five digits, so "HR123456" with eight is refused, and "HR0" falls just
    // below the first register, 1.
    const AddressCase cases[] = {
        {0, "HR1", "Holding registers", "HR00001"},
        {0, "hr12", "Holding registers", "HR00012"},
        {0, "FR40001", "Floating registers", "FR40001"},
        {0, "fr2", "Floating registers", "FR00002"},
        {0, "H", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {0, "HX12", nullptr, "The table HX is not valid on the device "},
        {0, "HR123456", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table Holding registers"},
        {0, "HR0", nullptr, "The offset specified is out of range, the valid range is 00001-65535 for the selected table"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Lunmore, ThreeByteFormIsNotChecked)
{
    // 40001 is 0x9C41, so after the code the low byte 0x41 comes before 0x9C. "XX5" has no known
    // letters, yet packs as code 0 with value 5.
    const CompressCase cases[] = {
        {0, "FR40001", {1, 0x41, 0x9C}},
        {0, "HR1", {0, 1, 0}},
        // Read in upper case like the conversions, so the floating register checked
        // is the one packed.
        {0, "fr40001", {1, 0x41, 0x9C}},
        {0, "XX5", {0, 5, 0}},
        {0, "", {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 7);
}

TEST_F(Lunmore, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "FR"); }

using LunmoreRegistration = OtherMakerRegistration;

TEST_F(LunmoreRegistration, Entry)
{
    ExpectRegistered({"Lunmore.dll", "Lunmore Protocol", "Lunmore Protocol.dll", "Lunmore Protocol", "Lunmore Protocol", 28, "Serial",
                      "Master", 0});
}

}  // namespace

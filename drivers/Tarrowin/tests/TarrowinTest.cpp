// The panel-to-panel slave driver, loaded by its registered name: registration,
// tables, address syntax, the unchecked three-byte form and the base's stations.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Loads the driver by name for each test and compares tables, parsed addresses, packed bytes and
// station limits with fixed expectations. Parsing and packing are tested apart because they differ
// on purpose: parsing refuses a bad address, packing accepts anything.
class Tarrowin : public LoadedDriverTest {
protected:
    Tarrowin() : LoadedDriverTest("Tarrowin.dll") {}
};

TEST_F(Tarrowin, BitsAndRegisters)
{
    // The driver has no models, which is why the cases below pass model 0.
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "Bits | Digital data | 1-800 3 dec | Packed Bit | 100",
                                           "Registers | Analogue Data | 1-500 3 dec | Word | 100 | bit '.'",
                                       }));
}

TEST_F(Tarrowin, ExternalAddressesToTablesAndBack)
{
    // Both ends of the ranges are tried, including B0, since numbering starts at 1. R1000 fails on
    // length, one letter plus three digits, before its range matters. The message for X5 ends in a
    // blank because the model name is empty.
    const AddressCase cases[] = {
        {0, "R001", "Registers", "R001"},
        {0, "r12", "Registers", "R012"},
        {0, "B800", "Bits", "B800"},
        {0, "b1", "Bits", "B001"},
        {0, "B801", nullptr, "The offset specified is out of range, the valid range is 001-800 for the selected table"},
        {0, "R501", nullptr, "The offset specified is out of range, the valid range is 001-500 for the selected table"},
        {0, "B0", nullptr, "The offset specified is out of range, the valid range is 001-800 for the selected table"},
        {0, "R1000", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table Registers"},
        {0, "X5", nullptr, "The table X is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Tarrowin, ThreeByteFormIsNotChecked)
{
    // Code first, then the number low byte first: 500 is 0x01F4, so R500 gives 0, 0xF4, 0x01. X5
    // gets code 1 like a bit, and an empty address packs as code 1 and number 0.
    const CompressCase cases[] = {
        {0, "R500", {0, 0xF4, 0x01}},
        {0, "r500", {0, 0xF4, 0x01}},
        {0, "B1", {1, 1, 0}},
        {0, "X5", {1, 5, 0}},
        {0, "", {1, 0, 0}},
        {0, "R70000", {0, 0x70, 0x11}},  // the low 16 bits of the number
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 2);
}

TEST_F(Tarrowin, BaseStationAddresses)
{
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("255", error, 0));
    // Station 0 is refused here, as the base's range starts at 1.
    EXPECT_FALSE(driver->ValidateDeviceAddress("0", error, 0));
    EXPECT_EQ(error, "The offset specified is out of range, the valid range is 001-255 for the selected table");
}

TEST_F(Tarrowin, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "R"); }

using TarrowinRegistration = OtherMakerRegistration;

TEST_F(TarrowinRegistration, SlaveEntryNamedForTheOpcServer)
{
    ExpectRegistered({"Tarrowin.dll", "Tarrowin Protocol", "Tarrowin Protocol.dll", "Tarrowin Protocol", "Panel/PC Slave Protocol", 24,
                      "NetSerial", "Slave", 0});
}

}  // namespace

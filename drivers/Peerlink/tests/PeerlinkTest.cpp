// The panel-to-panel master driver, loaded by its registered name: registration,
// tables, two-letter address syntax, the unchecked three-byte form and advice.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// The base class receives the file name and supplies the loaded driver to the tests.
class Peerlink : public LoadedDriverTest {
protected:
    Peerlink() : LoadedDriverTest("Peerlink.dll") {}
};

TEST_F(Peerlink, FourAreasNumberedFromOne)
{
    // This driver has no models, so the cases below pass 0 as model and the "not valid on the
    // device" message ends in an empty name.
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "Coils | Internal digital data | 1-65535 5 dec | Packed Bit | 100",
                                           "Inputs | Digital inputs | 1-65535 5 dec | Packed Bit | 100 | RO",
                                           "Holding registers | Internal analog data | 1-65535 5 dec | Word | 100 | bit '.'",
                                           "Input registers | Analog inputs | 1-65535 5 dec | Word | 100 | RO | bit '.'",
                                       }));
}

TEST_F(Peerlink, ExternalAddressesToTablesAndBack)
{
    // A null table marks an address that must fail, and the last field is then the message instead
    // of the normalised address. Lower-case letters are accepted and come back in upper case, with
    // the number padded to five digits: "ir100" returns as "IR00100". Two letters and five digits
    // explain the limit of 7 characters. Numbering starts at 1, so HR0 is out of range.
    const AddressCase cases[] = {
        {0, "CL1", "Coils", "CL00001"},
        {0, "in65535", "Inputs", "IN65535"},
        {0, "HR40000", "Holding registers", "HR40000"},
        {0, "ir100", "Input registers", "IR00100"},
        {0, "C", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {0, "", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {0, "CX1", nullptr, "The table CX is not valid on the device "},
        {0, "CL123456", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table Coils"},
        {0, "CL", nullptr, "The external address specified has too few characters, it should be at least 3 characters for the table Coils"},
        {0, "HR0", nullptr, "The offset specified is out of range, the valid range is 00001-65535 for the selected table"},
        {0, "HR65536", nullptr, "The offset specified is out of range, the valid range is 00001-65535 for the selected table"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Peerlink, ThreeByteFormIsNotChecked)
{
    // The code comes first, then the number with its low byte first: 40000 is 0x9C40, giving 0x40,
    // 0x9C. Nothing is rejected: the unknown "XX9" takes code 0 and keeps its 9, and "H", too
    // short for a prefix, gives three zeros.
    const CompressCase cases[] = {
        {0, "HR40000", {2, 0x40, 0x9C}},
        {0, "IR1", {3, 1, 0}},
        {0, "in7", {1, 7, 0}},
        {0, "CL65535", {0, 0xFF, 0xFF}},
        {0, "XX9", {0, 9, 0}},
        {0, "H", {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 4);
}

TEST_F(Peerlink, ReadOnlyInputs)
{
    // Whether an address may be written depends on its table alone: IN and IR are marked read-only
    // in the driver's table list, CL and HR are not.
    const AdviceCase cases[] = {
        {0, "CL1", OFFSET_ADVICE::Usable},
        {0, "IN1", OFFSET_ADVICE::ReadOnly},
        {0, "HR1", OFFSET_ADVICE::Usable},
        {0, "IR1", OFFSET_ADVICE::ReadOnly},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

TEST_F(Peerlink, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "HR"); }

using PeerlinkRegistration = OtherMakerRegistration;

TEST_F(PeerlinkRegistration, MasterEntryNamedForTheOpcServer)
{
    ExpectRegistered({"Peerlink.dll", "Peerlink Protocol", "Peerlink Protocol.dll", "Peerlink Protocol", "Panel/PC Protocol", 23,
                      "NetSerial", "Master", 0});
}

}  // namespace

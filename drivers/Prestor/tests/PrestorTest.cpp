// The numbered-table device driver, loaded by its registered name: registration,
// its twelve tables, the four-character prefixes, the device addresses and the
// byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Every test here gets its own driver, loaded through the registered library name, and compares
// the tables, addresses and packed bytes with literal expectations. The position of a table in the
// Tables list is also its code in the byte form, so those two tests have to change together.
// Registration is checked at the end through a separate fixture that needs no loaded driver from
// this one.
class Prestor : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Prestor.dll");
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // driver without a check.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Prestor, Tables)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    // The columns are name, description, offset range with digit count and radix, base unit,
    // largest block, and RO for a read-only table. The comparison is ordered, so a moved table
    // fails as well as a changed one.
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "Table 4 | Firmware | 0-0 1 dec | Byte | 1 | RO",
                                           "Table 5 | Keycode | 0-74 2 dec | Byte | 16",
                                           "Table 6 | Sensor Ready | 0-12 2 dec | Byte | 13 | RO",
                                           "Table 9 | Switch Output | 0-15 2 dec | Byte | 16 | RO",
                                           "Table 10 | Analog Output | 0-5 1 dec | Byte | 6 | RO",
                                           "Table 11 | Alarm Status | 0-240 3 dec | Byte | 16",
                                           "Table 12 | Control Status | 0-10 2 dec | Byte | 11 | RO",
                                           "Table 14 | Stage Output Status | 0-4 1 dec | Byte | 5 | RO",
                                           "Table 15 | Accumulating Run Time | 0-127 3 dec | Byte | 16",
                                           "Table 16 | Machine Remote Control | 0-0 1 dec | Byte | 1",
                                           "Table 17 | Keycode 2 | 0-1 1 dec | Byte | 2 | RO",
                                           "Table 69 | Time | 0-6 1 dec | Byte | 7",
                                       }));
}

TEST_F(Prestor, Addresses)
{
    // A null table name marks a refusal, and the last text is then the message instead of the
    // normalized address. T05:7 is padded to T05:07 because Table 5 has two digits. T5:12 fails on
    // its first four characters, T5:1, which match no table.
    const AddressCase cases[] = {
        {0, "T05:74", "Table 5", "T05:74"},
        {0, "t05:7", "Table 5", "T05:07"},
        {0, "T04:0", "Table 4", "T04:0"},
        {0, "T11:240", "Table 11", "T11:240"},
        {0, "T69:6", "Table 69", "T69:6"},
        {0, "T05:75", nullptr, "The offset specified is out of range, the valid range is 00-74 for the selected table"},
        {0, "T5:12", nullptr, "The table T5:1 is not valid on the device "},
        {0, "T04", nullptr, "The external address is too short, at least 4 characters are needed to determin the table type"},
        {0, "T04:", nullptr, "The external address specified has too few characters, it should be at least 5 characters for the table Table 4"},
        {0, "T11:2400", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table Table 11"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Prestor, ByteFormAdviceAndDeviceAddress)
{
    // Table 11 is at position 5, counted from 0, and 240 is 0xF0, which gives 05 F0 00. Refused
    // addresses give three zeros, the same bytes as T04:0. T15:1279 packs as offset 127, without
    // its last digit.
    const CompressCase cases[] = {
        {0, "T11:240", {0x05, 0xF0, 0x00}}, {0, "T69:6", {0x0B, 0x06, 0x00}}, {0, "T04:0", {0, 0, 0}},
        {0, "T5:12", {0, 0, 0}},            {0, "", {0, 0, 0}},               {0, "T15:1279", {0x08, 0x7F, 0x00}},
        {0, "t11:240", {0x05, 0xF0, 0x00}},  // accepted in lower case, packed as upper
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
    // The advice follows the RO marks of the table list: Tables 4 and 17 have one, Table 5 has
    // none.
    const AdviceCase advice[] = {
        {0, "T04:0", OFFSET_ADVICE::ReadOnly}, {0, "T17:1", OFFSET_ADVICE::ReadOnly}, {0, "T05:1", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : advice)
        ExpectAdvice(*driver, c);
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("255", error, 0));
    EXPECT_FALSE(driver->ValidateDeviceAddress("0", error, 0));
}

TEST_F(Prestor, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "T05:"); }

using PrestorRegistration = OtherMakerRegistration;

TEST_F(PrestorRegistration, DeviceEntry)
{
    ExpectRegistered({"Prestor.dll", "Prestor", "Prestor Protocol.dll", "Prestor", "Prestor", 26, "Serial", "Master", 0});
}

}  // namespace

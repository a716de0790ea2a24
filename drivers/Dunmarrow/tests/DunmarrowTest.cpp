// The serial module driver, loaded by its registered name: registration, the two
// module kinds and their warnings, the two read-only bytes, the two-byte form and
// device addresses 0 to 9.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Loads the driver by its dll name for each test and compares what it reports with fixed rows:
// table descriptions, parsed addresses, packed bytes and advice. Both module kinds must behave
// alike, so one table list serves for both. Packing is held to a looser rule than parsing, and
// addresses the parser refuses still give two bytes.
class Dunmarrow : public LoadedDriverTest {
protected:
    Dunmarrow() : LoadedDriverTest("Dunmarrow.dll") {}
};

// The third field is the range, the digit count and the number base: "0-0 1 dec" is the single
// offset 0 in one decimal digit.
const std::vector<std::string> kTables = {
    "Device table | Device diagnostics | 0-0 1 dec | Byte | 1 | RO | bit '.'",
    "Data table | Device data | 0-0 1 dec | Byte | 1 | RO | bit '.'",
};

TEST_F(Dunmarrow, ModelsKeepBothTablesWithoutWarning)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Serial Temperature Module", "DIP Module"}));
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Serial Temperature Module");
    CDeviceProperties* device = driver->GetDeviceProperties();
    // Two models need 2 * 2 = 4 entries; the size is asserted before the matrix is read by row and
    // column, both counted from 1.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 4);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(device->GetModelChangeWarning(r, c), 0) << r << "," << c;
    EXPECT_EQ(DescribeTables(*driver), kTables);
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(driver->GetModelName(), "DIP Module");
    EXPECT_EQ(DescribeTables(*driver), kTables);
}

TEST_F(Dunmarrow, ExternalAddressesToTablesAndBack)
{
    const AddressCase cases[] = {
        {1, "D0", "Data table", "D0"},
        {1, "d0", "Data table", "D0"},
        {2, "V0", "Device table", "V0"},
        {1, "D1", nullptr, "The offset specified is out of range, the valid range is 0-0 for the selected table"},
        {1, "D00", nullptr, "The external address specified has too many characters, it should be 2 characters max for the table Data table"},
        {1, "X0", nullptr, "The table X is not valid on the device Serial Temperature Module"},
        {2, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Dunmarrow, TwoByteFormIsNotChecked)
{
    // The first byte is 1 for V in either case and 0 for anything else, so the unknown X9 packs
    // like a data address. Empty text gives two zeros, not an empty array.
    const CompressCase cases[] = {
        {1, "V0", {1, 0}},
        {1, "D0", {0, 0}},
        {2, "v7", {1, 7}},
        {1, "X9", {0, 9}},
        {1, "D12", {0, 1}},  // only the second character counts
        {1, "", {0, 0}},
    };
    // 3 - model names the other module kind: 1 gives 2 and 2 gives 1.
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 3 - c.model);
}

TEST_F(Dunmarrow, AdviceAndDeviceAddresses)
{
    ExpectAdvice(*driver, {1, "D0", OFFSET_ADVICE::ReadOnly});
    ExpectAdvice(*driver, {2, "V0", OFFSET_ADVICE::ReadOnly});
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("9", error, 1));
    // "10" is refused for its length, before the range 0 to 9 comes into it, hence the message
    // about characters.
    EXPECT_FALSE(driver->ValidateDeviceAddress("10", error, 1));
    EXPECT_EQ(error, "The device address specified has too many characters, it should be 1 characters max");
}

TEST_F(Dunmarrow, TablesStandAtAnyModelIndex) { ExpectTablesAtAnyModelIndex(*driver); }

TEST_F(Dunmarrow, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "V"); }

using DunmarrowRegistration = OtherMakerRegistration;

TEST_F(DunmarrowRegistration, Entry)
{
    ExpectRegistered({"Dunmarrow.dll", "Dunmarrow", "Dunmarrow Protocol.dll", "Dunmarrow", "Dunmarrow", 31, "Serial", "Master", 1});
}

}  // namespace

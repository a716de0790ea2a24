// The drive driver, loaded by its registered name: registration, the twenty menus
// with their read-only parameters, addresses, the station "group.unit" and the
// two-byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the drive driver from outside, through the object that LoadDriver returns for its library
// name. Each test gets a newly loaded driver with no model chosen, and most of them run a list of
// cases through a shared helper. The station test rebuilds the driver's station form, and the
// settings test loads a second driver to receive what the first one wrote.
class Harnlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Harnlow.dll");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // driver without checking it again.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Harnlow, ModelsAndTheTwentyMenus)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Open Loop", "Closed Loop"}));
    EXPECT_EQ(driver->GetPLCModelIndex(), 0) << "the constructor sets no model";
    // The drive driver sets no warning matrix, so the array stays empty.
    EXPECT_EQ(driver->GetDeviceProperties()->m_ModelWarnings.GetSize(), 0);
    // Description and last parameter of each menu, in menu order. The list repeats the driver's
    // own data by hand, so a changed limit has to be changed in both places.
    const std::pair<const char*, int> menus[] = {
        {"Speed References", 50},
        {"Ramps", 41},
        {"Frequency slaving, Speed Loop, Encoder Input", 31},
        {"Current Control", 20},
        {"Machine Control", 33},
        {"Drive sequencer/emulator and timers", 38},
        {"Analogue I/O", 32},
        {"Digital I/O", 28},
        {"Programmable logic and motorised pot", 33},
        {"Drive Status", 42},
        {"Miscellaneous", 40},
        {"Programmable Thresholds", 17},
        {"Position control and Frequency input", 19},
        {"PID loop", 22},
        {"Input bridge (regen) setup", 22},
        {"Small Option Module setup", 41},
        {"Large Option Module setup", 28},
        {"Application Menu", 50},
        {"Application Menu", 50},
        {"UD70 Application Menu", 50},
    };
    std::vector<std::string> expected;
    // The first line comes out as "Menu 1 | Speed References | 0-50 2 dec | Server Configured |
    // 1". Read-only parameters do not show in these lines and have their own test below.
    for (size_t i = 0; i < std::size(menus); ++i)
        expected.push_back("Menu " + std::to_string(i + 1) + " | " + menus[i].first + " | 0-" + std::to_string(menus[i].second) +
                           " 2 dec | Server Configured | 1");
    EXPECT_EQ(DescribeTables(*driver), expected);
    // Indexes 1 and 2 are the two models and 3 is one past them; the tables must be the same for
    // all three.
    for (int model : {1, 2, 3}) {
        driver->SetPLCModelIndex(model);
        EXPECT_EQ(DescribeTables(*driver), expected) << model;
    }
}

// The bounds are passed as text because the message shows them padded to the digits of the table,
// "00" and not "0".
std::string OutOfRange(const char* first, const char* last)
{
    return std::string("The offset specified is out of range, the valid range is ") + first + "-" + last + " for the selected table";
}

TEST_F(Harnlow, ParameterAddresses)
{
    // Each case gives the model index, the typed address, the table name or null for a refusal,
    // and then the written-back address or the error. With index 0 the model name is empty, so "is
    // not valid on the device " ends in a space, while index 2 adds "Closed Loop". "0421" has the
    // right length but menu 4 ends at 20; "015" and "01050" miss the length of four.
    const AddressCase cases[] = {
        {0, "0105", "Menu 1", "0105"},
        {0, "1005", "Menu 10", "1005"},
        {0, "2050", "Menu 20", "2050"},
        {0, "0400", "Menu 4", "0400"},
        {0, "0421", nullptr, OutOfRange("00", "20")},
        {0, "2150", nullptr, "The table 21 is not valid on the device "},
        {0, "0010", nullptr, "The table 00 is not valid on the device "},
        {2, "ab12", nullptr, "The table AB is not valid on the device Closed Loop"},
        {0, "015", nullptr, "The external address specified has too few characters, it should be at least 4 characters for the table Menu 1"},
        {0, "01050", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table Menu 1"},
        {0, "0", nullptr, "The external address is too short, at least 2 characters are needed to determine the table type"},
        {0, "", nullptr, "The external address is too short, at least 2 characters are needed to determine the table type"},
        {0, "01x5", nullptr, "The offset specified has a decimal component which is not a valid decimal number"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Harnlow, ReadOnlyParameters)
{
    // The cases sit on the edges of the ranges. Menu 10 has "1-29, 32, 39-42", so 29 and 32 are
    // read-only while 30 and 0 are usable. Menu 20 has no list at all, so its parameter 2 is
    // usable, whereas parameter 2 of menu 19 falls in "2-10".
    const AdviceCase cases[] = {
        {0, "1010", OFFSET_ADVICE::ReadOnly}, {0, "1030", OFFSET_ADVICE::Usable},  {0, "1029", OFFSET_ADVICE::ReadOnly},
        {0, "1032", OFFSET_ADVICE::ReadOnly}, {0, "1000", OFFSET_ADVICE::Usable},  {0, "0117", OFFSET_ADVICE::ReadOnly},
        {0, "0118", OFFSET_ADVICE::Usable},   {0, "0150", OFFSET_ADVICE::ReadOnly}, {0, "1518", OFFSET_ADVICE::ReadOnly},
        {0, "1517", OFFSET_ADVICE::Usable},   {0, "2002", OFFSET_ADVICE::Usable},  {0, "1902", OFFSET_ADVICE::ReadOnly},
        {0, "1601", OFFSET_ADVICE::ReadOnly}, {0, "1602", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

TEST_F(Harnlow, StationIsGroupDotUnit)
{
    struct Case {
        const char* text;
        long raw;           // -1: refused
        // Null asks only for some error text, without fixing its wording.
        const char* error;
    } const cases[] = {
        {"1.5", 15, ""},
        {"9.9", 99, ""},
        {"0.0", 0, ""},
        {"15", -1, "The device address specified has too few characters, it should be at least 3 characters"},
        {"1.55", -1, "The device address specified has too many characters, it should be 3 characters max"},
        {"125", -1, nullptr},
    };
    // The second round runs on a form that has been built again, which must accept and refuse the
    // same texts as before.
    for (int round = 0; round < 2; ++round) {
        driver->DeviceAddressInfo();  // a rebuilt station form keeps one group part
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            CKSLocation device;
            CString text(c.text);
            CString error;
            const bool ok = driver->GetOffsetFromDeviceAddress(device, &text, error);
            // A refused case has raw -1, so the expected result follows from the sign.
            ASSERT_EQ(ok, c.raw >= 0) << error.GetString();
            if (ok) {
                EXPECT_EQ(device.GetRawLocation(), c.raw);
                CByteArray bytes;
                driver->CompressDeviceAddress(c.text, bytes, 0);
                // The packed station is the raw number in one byte: "1.5" has group 1 and unit 5,
                // which gives 15, and "9.9" gives 99.
                EXPECT_EQ(Bytes(bytes), std::vector<BYTE>{static_cast<BYTE>(c.raw)});
            } else if (c.error) {
                EXPECT_EQ(error, c.error);
            } else {
                EXPECT_FALSE(error.IsEmpty());
            }
        }
    }
    CKSLocation* device = driver->GetFirstValidDevice();
    ASSERT_NE(device->GetFriendLocation(), nullptr);
    // The chain ends after the group part. If a rebuild added to the old chain instead of
    // replacing it, a second part would be found here.
    EXPECT_EQ(device->GetFriendLocation()->GetFriendLocation(), nullptr);
}

TEST_F(Harnlow, TwoByteForm)
{
    // "2150" names no menu and packs 0, but its 50 is still read. "01" is short enough that the
    // same two characters give both bytes.
    const CompressCase cases[] = {
        {0, "1422", {14, 22}},
        {0, "0105", {1, 5}},
        {0, "2050", {20, 50}},
        {0, "2150", {0, 50}},
        {0, "01", {1, 1}},
        {0, "", {0, 0}},
        {0, "0x", {0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 2);
}

// The drive's rows are built without a model list, so the chosen index must make no difference to
// them.
TEST_F(Harnlow, TablesStandAtAnyModelIndex) { ExpectTablesAtAnyModelIndex(*driver); }

// A new driver chooses no model; the settings it gives in that state read back.
TEST_F(Harnlow, SettingsWithoutAModelReadBack)
{
    ASSERT_EQ(driver->GetPLCModelIndex(), 0);
    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    CStringList list;
    ASSERT_TRUE(driver->DumpToStringList(list));
    DriverPtr other = LoadDriver("Harnlow.dll");
    // The receiver starts on model 2, so reading index 0 afterwards proves that it came from the
    // packed bytes and is not just the starting state.
    other->SetPLCModelIndex(2);
    EXPECT_TRUE(other->UnPackProperties(&packed));
    EXPECT_EQ(other->GetPLCModelIndex(), 0);
    EXPECT_EQ(DescribeTables(*other), DescribeTables(*driver));
    // The model is moved away again so that the string list is read into a driver in a different
    // state from the one that wrote it.
    other->SetPLCModelIndex(2);
    EXPECT_TRUE(other->UpdateFromStringList(&list));
    EXPECT_EQ(DescribeTables(*other), DescribeTables(*driver));
}

TEST_F(Harnlow, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "01"); }

using HarnlowRegistration = OtherMakerRegistration;

TEST_F(HarnlowRegistration, DrivesEntry)
{
    ExpectRegistered({"Harnlow.dll", "Control Techniques Drives", "Control Techniques.dll", "Control Techniques Drives",
                      "Control Techniques Drives", 6, "Serial", "Master", 0});
}

}  // namespace

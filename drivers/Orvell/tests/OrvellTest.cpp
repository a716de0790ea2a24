// The KF3 driver, loaded by its registered name: registration, one table per data
// file of the property object (after a string list, packed bytes or an archive),
// file:element[/bit] addresses, the six-byte form with the node number, and the
// settings' round trips.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/PlcProperties.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the driver through its public interface by changing the live settings object and looking
// at the tables, addresses and bytes that result. SettingsOf fetches that object from the driver,
// SetFiles replaces its file list, and Reload sends the settings through their text form so that
// the tables are built again. Changing the settings alone does not rebuild the tables, so a test
// calls Reload or TableInfo before it looks at them.
CKF3Properties* SettingsOf(CProtocolInfo& driver)
{
    CPropertiesArray properties;
    driver.AddProperties(properties);
    // The driver adds two property objects, and the KF3 settings are the second. A different count
    // or type gives null, which SetUp turns into a failure.
    return properties.GetSize() == 2 ? dynamic_cast<CKF3Properties*>(properties[1]) : nullptr;
}

// Order and duplicates are kept as given, since both show in the table list.
void SetFiles(CKF3Properties& settings, std::initializer_list<CKF3Properties::SDataFile> files)
{
    settings.RemoveAllDataFiles();
    for (const auto& f : files)
        settings.AddDataFile(f.type, f.number);
}

class Orvell : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Orvell.dll");
        ASSERT_NE(driver, nullptr);
        // The pointer refers to an object of the driver and is not owned here, so it is valid only
        // as long as the driver lives.
        settings = SettingsOf(*driver);
        ASSERT_NE(settings, nullptr);
    }
    // Dumping and reading back takes the same path as stored settings, so each use also checks
    // that the current file list survives its text form.
    void Reload()
    {
        CStringList list;
        ASSERT_TRUE(settings->DumpToStringList(list));
        ASSERT_TRUE(driver->UpdateFromStringList(&list));
    }
    DriverPtr driver;
    CKF3Properties* settings = nullptr;
};

TEST_F(Orvell, TheStandardFilesOfANewDriver)
{
    // With no models the model name is empty, which is why the expected "not valid" messages end
    // in a space.
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "O0 | Outputs table | 0-999 3 dec | Word | 250 | bit '/'",
                                           "I1 | Inputs table | 0-999 3 dec | Word | 250 | RO | bit '/'",
                                           "S2 | Status table | 0-15 2 dec / 0-999 4 dec '/' | Packed Bit | 1976 | RO",
                                           "B3 | Bits table | 0-15 2 dec / 0-999 4 dec '/' | Packed Bit | 1976",
                                           "T4 | Timers table | 0-2 2 dec / 0-999 4 dec '/' | Word | 1",
                                           "C5 | Counters table | 0-2 2 dec / 0-999 4 dec '/' | Word | 1",
                                           "N7 | Integers table | 0-999 3 dec | Word | 250 | bit '/'",
                                       }));
}

TEST_F(Orvell, TablesFollowTheFileList)
{
    // The repeated file stays in the list and makes a second table; the order is that of the list,
    // not sorted.
    SetFiles(*settings, {{6, 10}, {3, 9}, {6, 10}});
    Reload();
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"N10", "B9", "N10"}));
    settings->AddDataFile(9, 1);  // as an archive of a later version might hold it
    // TableInfo is called directly because the text form refuses unknown types, as the list with
    // type 8 in the last settings test shows, so Reload could not bring this file in.
    driver->TableInfo();
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"N10", "B9", "N10"})) << "an unknown type makes no table";
    // An empty file list is accepted and leaves the driver without tables, so even N7 is then
    // refused.
    SetFiles(*settings, {});
    Reload();
    EXPECT_TRUE(TableNames(*driver).empty());
    ExpectAddress(*driver, {0, "N7:012", nullptr, "The table N7 is not valid on the device "});
}

TEST_F(Orvell, Addresses)
{
    // A null third field marks an address that must be refused with the message after it;
    // otherwise the fields after the address are the table and the address in its normal form.
    const AddressCase cases[] = {
        {0, "N7:012", "N7", "N7:012"},
        {0, "n7:012", "N7", "N7:012"},
        {0, "B3:004/15", "B3", "B3:004/15"},
        {0, "T4:001/02", "T4", "T4:001/02"},
        {0, "c5:999/00", "C5", "C5:999/00"},
        {0, "O0:000", "O0", "O0:000"},
        {0, "N7:12", nullptr, "The external address specified has too few characters, it should be at least 6 characters for the table N7"},
        {0, "N7:0123", nullptr, "The external address specified has too many characters, it should be 6 characters max for the table N7"},
        {0, "T4:001/03", nullptr, "The offset specified is out of range, the valid range is 00-02 for the selected table"},
        {0, "B3:004/16", nullptr, "The offset specified is out of range, the valid range is 00-15 for the selected table"},
        {0, "N7012", nullptr, "The external address should contain a colon after the table name"},
        {0, "", nullptr, "The external address should contain a colon after the table name"},
        {0, "N9:001", nullptr, "The table N9 is not valid on the device "},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);

    // Raw offsets: element x 16 + bit, element x 3 + word.
    for (const auto& [text, raw] : {std::pair{"B3:004/15", 79}, std::pair{"T4:001/02", 5}, std::pair{"N7:012", 12}}) {
        CKSLocation offset;
        CString table;
        CString address(text);
        CString error;
        ASSERT_TRUE(driver->GetOffsetFromRemoteAddress(offset, table, &address, error)) << text;
        // 4 x 16 + 15 = 79 and 1 x 3 + 2 = 5; N7 has no low part, so its offset is the element,
        // 12, itself.
        EXPECT_EQ(offset.GetRawLocation(), raw) << text;
    }
}

TEST_F(Orvell, TwoFilesOfOneNameUseTheFirst)
{
    // Equal names cannot be told apart in an address, so the list keeps both tables while N7:999
    // still resolves.
    SetFiles(*settings, {{6, 7}, {6, 7}});
    Reload();
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"N7", "N7"}));
    ExpectAddress(*driver, {0, "N7:999", "N7", "N7:999"});
}

TEST_F(Orvell, SixByteFormWithTheNode)
{
    SetFiles(*settings, {{6, 10}, {3, 3}, {4, 4}});
    settings->m_dwNodeNumber = 0x105;  // its low byte travels
    Reload();
    // Packing does not look at the table list: O0, N7012 and N300 are no declared files here and
    // still give bytes. Numbers are decimal even with a leading zero, so 017 is 17. File 300 is
    // 0x12C and keeps 0x2C, and 7012 is 0x1B64 and keeps 0x64.
    const CompressCase cases[] = {
        {0, "N10:256", {0x05, 0x07, 0x0A, 0x00, 0x01, 0x00}},
        {0, "B3:004/15", {0x05, 0x03, 0x03, 0x04, 0x00, 0x0F}},
        {0, "T4:001/02", {0x05, 0x04, 0x04, 0x01, 0x00, 0x02}},
        {0, "O0:017", {0x05, 0x00, 0x00, 17, 0, 0}},
        {0, "N7012", {0x05, 0x07, 0x64, 0, 0, 0}},  // no colon: 7012 is the file, its low byte sent
        {0, "n10:256", {0x05, 0x07, 0x0A, 0x00, 0x01, 0x00}},  // accepted in lower case, packed as upper
        {0, "b3:004/15", {0x05, 0x03, 0x03, 0x04, 0x00, 0x0F}},
        {0, "N300:1", {0x05, 0x07, 0x2C, 1, 0, 0}},
        {0, "", {0x05, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Orvell, SettingsRoundTripAndBadListsAreRefused)
{
    SetFiles(*settings, {{6, 10}, {2, 2}});
    settings->m_dwNodeNumber = 9;
    CStringList list;
    // The dump reads the live settings, so no Reload is needed before it.
    EXPECT_TRUE(driver->DumpToStringList(list));
    EXPECT_EQ(list.GetHead(), "[CKF3Properties]");
    DriverPtr other = LoadDriver("Orvell.dll");
    EXPECT_TRUE(other->UpdateFromStringList(&list));
    EXPECT_EQ(SettingsOf(*other)->m_dwNodeNumber, 9u);
    EXPECT_EQ(TableNames(*other), (std::vector<CString>{"N10", "S2"}));

    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    DriverPtr third = LoadDriver("Orvell.dll");
    ASSERT_TRUE(third->UnPackProperties(&packed));
    EXPECT_EQ(SettingsOf(*third)->m_dwNodeNumber, 9u);
    EXPECT_EQ(TableNames(*third), (std::vector<CString>{"N10", "S2"}));

    // In turn: a section of another driver, a file type without its number, a file of type 8, and
    // a node number that is no number. DataFiles is a flat list of type and number pairs, so
    // "6,7,3" ends in half a pair.
    const std::vector<std::vector<const char*>> bad = {
        {"[CNorrickProperties]", "DataBlocks=1"},
        {"[CKF3Properties]", "DataFiles=6,7,3"},
        {"[CKF3Properties]", "DataFiles=6,7,8,1"},
        {"[CKF3Properties]", "NodeNumber=x"},
    };
    for (const auto& lines : bad) {
        SCOPED_TRACE(lines[1]);
        CStringList refused;
        for (const char* line : lines)
            refused.AddTail(line);
        // A valid line follows the bad one, so a reader that applied lines as it went would leave
        // node 4. The checks below expect node 9 and the old tables, because a refused list must
        // change nothing.
        refused.AddTail("NodeNumber=4");
        EXPECT_FALSE(other->UpdateFromStringList(&refused));
        EXPECT_EQ(SettingsOf(*other)->m_dwNodeNumber, 9u);
        EXPECT_EQ(TableNames(*other), (std::vector<CString>{"N10", "S2"}));
    }
}

TEST_F(Orvell, StationsAndHostileAddresses)
{
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("31", error, 0));
    EXPECT_FALSE(driver->ValidateDeviceAddress("0", error, 0));
    EXPECT_FALSE(driver->ValidateDeviceAddress("32", error, 0));
    // N7 and B3 cover both address shapes, with and without a bit after the element.
    ExpectHostileAddressesRefused(*driver, "N7:");
    ExpectHostileAddressesRefused(*driver, "B3:");
}

using OrvellRegistration = OtherMakerRegistration;

TEST_F(OrvellRegistration, Kf3Entry)
{
    ExpectRegistered({"Orvell.dll", "Allen Bradley KF3 (DH485)", "Allen Bradley KF3.dll", "Allen Bradley KF3 (DH485)",
                      "Allen Bradley KF3 (DH485)", 4, "Serial", "Master", 0});
}

}  // namespace

// The MPI driver, loaded by its registered name: registration, the five areas and
// the data block tables that follow the property object's list (after a string
// list, packed bytes or an archive), English and German letters, the eight-byte
// form with the settings, and the station preset.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/PlcProperties.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Exercises the MPI driver through its live settings object, which SettingsOf finds as the second
// of the two property objects the driver hands out, or null if that does not hold. Tests write the
// settings directly, then call Reload so that the driver reads them back and rebuilds its tables;
// without that step the tables still show the old list. Other tests bring settings in from a
// second driver, as a string list or packed bytes, and check both the values and the tables.
CNorrickProperties* SettingsOf(CProtocolInfo& driver)
{
    CPropertiesArray properties;
    driver.AddProperties(properties);
    return properties.GetSize() == 2 ? dynamic_cast<CNorrickProperties*>(properties[1]) : nullptr;
}

// Replaces the whole list but touches only the settings object. It does not check the numbers,
// which lets a test prepare a block such as 1000 that the driver must refuse on reading.
void SetBlocks(CNorrickProperties& settings, std::initializer_list<WORD> blocks)
{
    settings.m_DataBlocks.RemoveAll();
    for (WORD b : blocks)
        settings.m_DataBlocks.Add(b);
}

// The settings pointer refers to an object inside the driver, so it sees what later updates do and
// must not outlive the driver.
class Norrick : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Norrick.dll");
        ASSERT_NE(driver, nullptr);
        settings = SettingsOf(*driver);
        ASSERT_NE(settings, nullptr);
    }
    // The settings' string list read back into the driver, as a project does.
    void Reload()
    {
        // The values come back unchanged; the point of the round trip is that reading a list makes
        // the driver rebuild its tables.
        CStringList list;
        ASSERT_TRUE(settings->DumpToStringList(list));
        ASSERT_TRUE(driver->UpdateFromStringList(&list));
    }
    DriverPtr driver;
    CNorrickProperties* settings = nullptr;
};

const std::vector<std::string> kAreas = {
    "I | Inputs table | 0-65535 5 dec | Byte | 218 | bit '.'",
    "Q | Outputs table | 0-65535 5 dec | Byte | 218 | bit '.'",
    "F | Flags table | 0-65535 5 dec | Byte | 218 | bit '.'",
    "C | Counters table | 0-65535 5 dec | Word | 109 | RO | bit '.'",
    "T | Timers table | 0-65535 5 dec | Double Word | 54 | RO | bit '.'",
};

std::string Block(const char* name) { return std::string(name) + " | Data block table | 0-65535 5 dec | Byte | 218 | bit '.'"; }

TEST_F(Norrick, AreasThenTheListedDataBlocks)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(driver->GetPLCModelIndex(), 0);
    EXPECT_EQ(driver->GetDeviceProperties()->m_ModelWarnings.GetSize(), 0);
    // A newly loaded driver has no data blocks listed, so the five areas are all there is.
    EXPECT_EQ(DescribeTables(*driver), kAreas);

    // The list is deliberately unsorted, to show that tables keep its order, and 1 and 999 show
    // the padding and the largest three-digit number.
    SetBlocks(*settings, {10, 1, 999});
    Reload();
    std::vector<std::string> expected = kAreas;
    for (const char* name : {"DB010", "DB001", "DB999"})
        expected.push_back(Block(name));
    EXPECT_EQ(DescribeTables(*driver), expected);
}

TEST_F(Norrick, Addresses)
{
    SetBlocks(*settings, {10});
    Reload();
    // "DB10.00004" has its full stop at index 4 where index 5 is expected, so it fails on form;
    // "DB011.00004" and "DB100.1" are well formed but name blocks that are not listed. "DB010."
    // passes the table step with six characters, then lacks the one digit an offset needs.
    const AddressCase cases[] = {
        {0, "E00010", "I", "I00010"},
        {0, "I10", "I", "I00010"},
        {0, "a5", "Q", "Q00005"},
        {0, "M7", "F", "F00007"},
        {0, "Z3", "C", "C00003"},
        {0, "T65535", "T", "T65535"},
        {0, "db010.4", "DB010", "DB010.00004"},
        {0, "DB010.65535", "DB010", "DB010.65535"},
        {0, "I65536", nullptr, "The offset specified is out of range, the valid range is 00000-65535 for the selected table"},
        {0, "DB10.00004", nullptr, "The 6th character in the external address should be a full stop"},
        {0, "DB011.00004", nullptr, "The table DB011 is not valid on the device "},
        {0, "DB100.1", nullptr, "The table DB100 is not valid on the device "},
        {0, "DB01", nullptr, "The external address is too short, at least 6 characters are needed to determin the table type"},
        {0, "DB010.", nullptr, "The external address specified has too few characters, it should be at least 7 characters for the table DB010"},
        {0, "X1", nullptr, "The table X is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Norrick, EightByteForm)
{
    SetBlocks(*settings, {10, 300});
    settings->m_dwPanelAddress = 0x101;  // low bytes only
    settings->m_dwRack = 7;
    settings->m_dwSlot = 3;
    Reload();
    // After the code come the block and the offset, low byte first: 300 is 0x2C, 0x01 and offset
    // 258 is 2, 1. Slot 3 comes before rack 7. In the refused rows 0xEE is what the array held
    // beforehand, since the driver returns before resizing it.
    const CompressCase cases[] = {
        {0, "DB010.00004", {3, 10, 0, 4, 0, 1, 3, 7}},
        {0, "DB300.65535", {3, 0x2C, 0x01, 0xFF, 0xFF, 1, 3, 7}},
        {0, "C00005", {5, 0, 0, 5, 0, 1, 3, 7}},
        {0, "I00010", {0, 0, 0, 10, 0, 1, 3, 7}},
        {0, "A1", {1, 0, 0, 1, 0, 1, 3, 7}},
        {0, "M2", {2, 0, 0, 2, 0, 1, 3, 7}},
        {0, "T258", {4, 0, 0, 2, 1, 1, 3, 7}},
        {0, "DB011.00004", {0xEE}},
        {0, "DB10.00004", {0xEE}},
        {0, "", {0xEE}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Norrick, StationPresetToTwo)
{
    CString text;
    // The preset is formatted with three digits, as the station form allows up to three
    // characters; 128 and 129 below are the two sides of its upper limit.
    driver->GetFirstValidDevice()->Format(text);
    EXPECT_EQ(text, "002");
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("128", error, 0));
    EXPECT_FALSE(driver->ValidateDeviceAddress("129", error, 0));
}

TEST_F(Norrick, TablesFollowTheListWhereverItComesFrom)
{
    SetBlocks(*settings, {10, 20});
    Reload();
    CString db10("DB010");
    // Only shows that the table exists before the update. The pointer is not used afterwards,
    // because the update replaces the tables.
    CTableDefinition* old = driver->FindTableDefinition(&db10);
    ASSERT_NE(old, nullptr);

    // A string list that drops block 10 and adds 30.
    CStringList list;
    {
        CNorrickProperties other;
        SetBlocks(other, {20, 30});
        // This rack reaches the driver with the list, so the later check for rack 0 proves that
        // the packed settings replaced it.
        other.m_dwRack = 4;
        other.DumpToStringList(list);
    }
    ASSERT_TRUE(driver->UpdateFromStringList(&list));
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"I", "Q", "F", "C", "T", "DB020", "DB030"}));
    EXPECT_EQ(driver->FindTableDefinition(&db10), nullptr);
    ExpectAddress(*driver, {0, "DB010.1", nullptr, "The table DB010 is not valid on the device "});
    ExpectAddress(*driver, {0, "DB030.1", "DB030", "DB030.00001"});

    // Packed bytes (an archive of the settings, then the device's) bring back 10, 20.
    DriverPtr source = LoadDriver("Norrick.dll");
    // No reload is needed here: packing takes the settings object as it stands, and the source's
    // own tables are not looked at.
    SetBlocks(*SettingsOf(*source), {10, 20});
    SettingsOf(*source)->m_dwSlot = 9;
    CByteArray packed;
    ASSERT_TRUE(source->PackProperties(&packed));
    CByteArray alone;
    ASSERT_TRUE(PackObject(SettingsOf(*source), &alone));
    // Must hold before the comparison below, which reads as many bytes from the packed data as the
    // settings alone take.
    ASSERT_GE(packed.GetSize(), alone.GetSize());
    EXPECT_TRUE(std::equal(alone.GetData(), alone.GetData() + alone.GetSize(), packed.GetData()))
        << "the settings travel ahead of the device's";
    ASSERT_TRUE(driver->UnPackProperties(&packed));
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"I", "Q", "F", "C", "T", "DB010", "DB020"}));
    EXPECT_EQ(settings->m_dwSlot, 9u);
    EXPECT_EQ(settings->m_dwRack, 0u);
    ExpectAddress(*driver, {0, "DB030.1", nullptr, "The table DB030 is not valid on the device "});

    // Bytes cut short change nothing.
    CByteArray cut;
    cut.Copy(packed);
    // The bytes are taken from the end, behind the settings, so a reader that applied the settings
    // before finding the data short would be caught.
    cut.SetSize(packed.GetSize() - 3);
    // A list unlike the packed 10, 20 makes a partial update visible: the last table would no
    // longer be DB005.
    SetBlocks(*settings, {5});
    Reload();
    EXPECT_FALSE(driver->UnPackProperties(&cut));
    EXPECT_EQ(TableNames(*driver).back(), "DB005");
}

TEST_F(Norrick, SettingsRoundTripAndForeignListsAreRefused)
{
    // Block 0 is a valid number and sits in the middle, so a reader that took 0 for an empty entry
    // or an end would lose it or the 999 after it.
    SetBlocks(*settings, {1, 0, 999});
    settings->m_dwPanelAddress = 3;
    settings->m_dwRack = 1;
    settings->m_dwSlot = 4;
    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    EXPECT_EQ(list.GetHead(), "[CNorrickProperties]");
    DriverPtr other = LoadDriver("Norrick.dll");
    EXPECT_TRUE(other->UpdateFromStringList(&list));
    // Points into the second driver, so the checks after each refused list look at its live
    // settings.
    CNorrickProperties* copy = SettingsOf(*other);
    EXPECT_EQ(copy->m_DataBlocks.GetSize(), 3);
    EXPECT_EQ(copy->m_DataBlocks[1], 0);
    EXPECT_EQ(copy->m_dwPanelAddress, 3u);
    EXPECT_EQ(copy->m_dwRack, 1u);
    EXPECT_EQ(copy->m_dwSlot, 4u);
    EXPECT_EQ(TableNames(*other).back(), "DB999");

    // A block of four digits gets a table no address can name: refused too.
    for (const char* bad : {"[CKF3Properties]", "[CNorrickProperties]\nDataBlocks=1,x", "[CNorrickProperties]\nDataBlocks=70000",
                            "[CNorrickProperties]\nDataBlocks=5,1000", "[CNorrickProperties]\nDataBlocks=65535"}) {
        SCOPED_TRACE(bad);
        // The number 70000 does not fit a 16-bit word and must be refused, not wrapped to 4464;
        // 65535 fits the word but is still above 999.
        CStringList foreign;
        CString text(bad);
        int newline = text.Find('\n');
        // A string list holds one line per entry, so the text is split into its header and its
        // data line. The first case has a header only, and it names another class.
        foreign.AddTail(newline < 0 ? text : text.Left(newline));
        if (newline >= 0)
            foreign.AddTail(text.Mid(newline + 1));
        EXPECT_FALSE(other->UpdateFromStringList(&foreign));
        EXPECT_EQ(copy->m_DataBlocks.GetSize(), 3);
        EXPECT_EQ(TableNames(*other).back(), "DB999");
    }

    // Packed settings with such a block are refused as well, changing nothing.
    DriverPtr source = LoadDriver("Norrick.dll");
    // The source packs 1000 without complaint; the refusal has to come from the driver that reads
    // it. Block 7 is valid, so keeping it alone would also show up in the count below.
    SetBlocks(*SettingsOf(*source), {7, 1000});
    CByteArray packed;
    ASSERT_TRUE(source->PackProperties(&packed));
    EXPECT_FALSE(other->UnPackProperties(&packed));
    EXPECT_EQ(copy->m_DataBlocks.GetSize(), 3);
    EXPECT_EQ(TableNames(*other).back(), "DB999");
}

TEST_F(Norrick, HostileAddresses)
{
    // Block 10 has to exist, or addresses starting with "DB010." would be refused for the missing
    // table before their offsets were looked at.
    SetBlocks(*settings, {10});
    Reload();
    ExpectHostileAddressesRefused(*driver, "DB010.");
    ExpectHostileAddressesRefused(*driver, "I");
}

using NorrickRegistration = OtherMakerRegistration;

TEST_F(NorrickRegistration, MpiEntryNamedForThe300Series)
{
    ExpectRegistered({"Norrick.dll", "Siemens Norrick MPI", "Siemens Norrick MPI.dll", "Siemens Norrick 300 MPI",
                      "Siemens Norrick 300 MPI", 17, "Serial", "Master", 0});
}

}  // namespace

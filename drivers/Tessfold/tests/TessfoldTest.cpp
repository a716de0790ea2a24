// The FX programming-port driver, loaded by its registered name: registration, the
// tables of its four models, M, S and D tables chosen by the number in the address,
// the five-byte form with the station and PC numbers, and those settings in
// archives, packed bytes and string lists.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/PlcProperties.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

// Checks the driver through the interface of the loaded library. SettingsOf asks the driver for
// its property objects and takes the second as the station and PC settings; it gives null when
// there are not exactly two or the second is of another type. The fixture loads a new driver for
// each of its tests and keeps that settings pointer, so a test can change a number there and then
// look for it in the packed bytes or in a second driver. Model indexes count from 1.
CMitsubishiProperties* SettingsOf(CProtocolInfo& driver)
{
    CPropertiesArray properties;
    driver.AddProperties(properties);
    return properties.GetSize() == 2 ? dynamic_cast<CMitsubishiProperties*>(properties[1]) : nullptr;
}

class Tessfold : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so the tests use both
    // members without checking them again.
    void SetUp() override
    {
        driver = LoadDriver("Tessfold.dll");
        ASSERT_NE(driver, nullptr);
        settings = SettingsOf(*driver);
        ASSERT_NE(settings, nullptr);
    }
    DriverPtr driver;
    // Borrowed from the driver, so it is good only while `driver` holds the same object.
    CMitsubishiProperties* settings = nullptr;
};

// Each line gives name, description, range with digits and radix, unit and block size. The ranges
// stand in decimal even for octal tables: 0-127 with "3 oct" means X000 to X177. A table's name
// may promise more than the model has: "S Table (0-255)" ends at 127 here.
const std::vector<std::string> kFX0N = {
    "X Table | Inputs | 0-127 3 oct | Packed Bit | 31",
    "Y Table | Outputs | 0-127 3 oct | Packed Bit | 31",
    "M Table (0-255) | Auxilary Relays | 0-255 4 dec | Packed Bit | 31",
    "M Table (256-511) | Auxilary Relays | 256-511 4 dec | Packed Bit | 31",
    "M Table (8000-8255) | Special Auxilary Relays | 8000-8255 4 dec | Packed Bit | 31",
    "S Table (0-255) | States | 0-127 3 dec | Packed Bit | 31",
    "TS Table | Timer Contacts | 0-63 3 dec | Packed Bit | 31",
    "CS Table | Counter Contacts | 0-254 3 dec | Packed Bit | 31",
    "TN Table | Timer Current Value | 0-63 3 dec | Word | 13",
    "CN Table | Counter Current Value | 0-254 3 dec | Word | 13",
    "D Table (0-7999) | Data Registers | 0-255 4 dec | Word | 13",
    "D Table (8000-8255) | Special Data Registers | 8000-8255 4 dec | Word | 13",
};

// The last output, 13, is octal 015, so Y15 is accepted and Y16 refused. This model has no special
// M table, and its TN and CN tables also take a bit after '.', which the FX0N lines do not show.
const std::vector<std::string> kFX0S = {
    "X Table | Inputs | 0-15 3 oct | Packed Bit | 31",
    "Y Table | Outputs | 0-13 3 oct | Packed Bit | 31",
    "M Table (0-255) | Auxilary Relays | 0-255 4 dec | Packed Bit | 31",
    "M Table (256-511) | Auxilary Relays | 256-511 4 dec | Packed Bit | 31",
    "S Table (0-255) | States | 0-63 3 dec | Packed Bit | 31",
    "TS Table | Timer Contacts | 0-55 3 dec | Packed Bit | 31",
    "CS Table | Counter Contacts | 0-254 3 dec | Packed Bit | 31",
    "TN Table | Timer Current Value | 0-55 3 dec | Word | 13 | bit '.'",
    "CN Table | Counter Current Value | 0-254 3 dec | Word | 13 | bit '.'",
    "D Table (0-7999) | Data Registers | 0-31 4 dec | Word | 13",
    "D Table (8000-8255) | Special Data Registers | 8000-8069 4 dec | Word | 13",
};

// Cuts each line at the first separator; a line without one would be kept whole, because find then
// returns npos.
std::vector<std::string> Names(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(line.substr(0, line.find(" | ")));
    return names;
}

// Repeats the naming pattern of the driver's string table: a count of 6 ends with "M Table
// (1280-1535)", 12 with "M Table (2816-3071)".
std::vector<std::string> MTables(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("M Table (" + std::to_string(i * 256) + "-" + std::to_string(i * 256 + 255) + ")");
    return names;
}

TEST_F(Tessfold, ModelsAndTheirTables)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"FX0N", "FX0S", "FX1N", "FX2N"}));
    EXPECT_EQ(driver->GetModelName(), "FX0N");
    EXPECT_EQ(DescribeTables(*driver), kFX0N);
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(DescribeTables(*driver), kFX0S);

    // Both models share the eleven tables after the numbered M blocks, so the totals are 2 + 6 +
    // 11 = 19 and 2 + 12 + 11 = 25.
    for (int model : {3, 4}) {
        SCOPED_TRACE(model);
        driver->SetPLCModelIndex(model);
        std::vector<std::string> expected = {"X Table", "Y Table"};
        for (const std::string& m : MTables(model == 3 ? 6 : 12))
            expected.push_back(m);
        for (const char* rest : {"M Table (8000-8255)", "S Table (0-255)", "S Table (256-511)", "S Table (512-767)",
                                 "S Table (768-1023)", "TS Table", "CS Table", "TN Table", "CN Table", "D Table (0-7999)",
                                 "D Table (8000-8255)"})
            expected.push_back(rest);
        const std::vector<std::string> lines = DescribeTables(*driver);
        EXPECT_EQ(Names(lines), expected);
        EXPECT_EQ(lines.size(), model == 3 ? 19u : 25u);
    }
    // FX2N details: octal 000-377, data registers in blocks of 31, timers to 199.
    const std::vector<std::string> fx2n = DescribeTables(*driver);
    EXPECT_EQ(fx2n[0], "X Table | Inputs | 0-255 3 oct | Packed Bit | 31");
    // The loop left model 4 selected. Index 18 follows X, Y, twelve M blocks, the special M table
    // and three S tables; its range stops at 999, the most that three digits can write.
    EXPECT_EQ(fx2n[18], "S Table (768-1023) | States | 768-999 3 dec | Packed Bit | 31");
    EXPECT_EQ(fx2n[19], "TS Table | Timer Contacts | 0-199 3 dec | Packed Bit | 31");
    EXPECT_EQ(fx2n[23], "D Table (0-7999) | Data Registers | 0-7999 4 dec | Word | 31");
    EXPECT_EQ(fx2n[24], "D Table (8000-8255) | Special Data Registers | 8000-8255 4 dec | Word | 31");

    // One past the last model: the table list becomes empty.
    driver->SetPLCModelIndex(5);
    EXPECT_TRUE(DescribeTables(*driver).empty());
}

TEST_F(Tessfold, WarningMatrix)
{
    CDeviceProperties* device = driver->GetDeviceProperties();
    // Four models give 4 x 4 entries. No test step has asked for the matrix, so it must already be
    // filled when the driver is loaded.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 16);
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(device->GetModelChangeWarning(from, to), from == to ? 0 : 6) << from << "->" << to;
}

// The limits are passed as text because the message shows them with leading zeros and in the
// table's own radix, as in "000-377".
std::string OutOfRange(const char* first, const char* last)
{
    return std::string("The offset specified is out of range, the valid range is ") + first + "-" + last + " for the selected table";
}

TEST_F(Tessfold, AddressesChooseTheirTable)
{
    // A null table marks a refusal, and the last text is then the error instead of the full-width
    // address. The number picks the table before the model is checked: M600 on FX0N names "M Table
    // (512-767)" and is refused because that model lacks it. M3100 lies in no M table, so the name
    // is empty and the message has two spaces.
    const AddressCase cases[] = {
        {1, "X17", "X Table", "X017"},
        {1, "x7", "X Table", "X007"},
        {4, "X377", "X Table", "X377"},
        {4, "X400", nullptr, OutOfRange("000", "377")},
        {1, "X18", nullptr, "The offset specified has an octal component which is not a valid octal number"},
        {2, "Y15", "Y Table", "Y015"},
        {2, "Y16", nullptr, OutOfRange("000", "015")},
        {1, "M8010", "M Table (8000-8255)", "M8010"},
        {1, "m5", "M Table (0-255)", "M0005"},
        {1, "M511", "M Table (256-511)", "M0511"},
        {3, "M600", "M Table (512-767)", "M0600"},
        {3, "M1535", "M Table (1280-1535)", "M1535"},
        {4, "M3071", "M Table (2816-3071)", "M3071"},
        {4, "M3100", nullptr, "The table  is not valid on the device FX2N"},
        {4, "M7999", nullptr, "The table  is not valid on the device FX2N"},
        {4, "M-1", nullptr, "The table  is not valid on the device FX2N"},
        {1, "M600", nullptr, "The table M Table (512-767) is not valid on the device FX0N"},
        {3, "M1536", nullptr, "The table M Table (1536-1791) is not valid on the device FX1N"},
        {2, "M8000", nullptr, "The table M Table (8000-8255) is not valid on the device FX0S"},
        {3, "S999", "S Table (768-1023)", "S999"},
        {3, "S1000", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table S Table (768-1023)"},
        {1, "S300", nullptr, "The table S Table (256-511) is not valid on the device FX0N"},
        {1, "S128", nullptr, OutOfRange("000", "127")},
        {1, "TN005", "TN Table", "TN005"},
        {2, "tn55", "TN Table", "TN055"},
        {1, "TS63", "TS Table", "TS063"},
        {1, "CS100", "CS Table", "CS100"},  // inside the excluded range: still converted
        {1, "CN254", "CN Table", "CN254"},
        {1, "T5", nullptr, "The table T5 is not valid on the device FX0N"},
        {1, "T", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {1, "C", nullptr, "The external address is too short, at least 2 characters are needed to determin the table type"},
        {4, "D7999", "D Table (0-7999)", "D7999"},
        {4, "D8010", "D Table (8000-8255)", "D8010"},
        {2, "D8070", nullptr, OutOfRange("8000", "8069")},
        {2, "D32", nullptr, OutOfRange("0000", "0031")},
        {4, "D-5", nullptr, "The table  is not valid on the device FX2N"},
        {1, "Q1", nullptr, "The table Q is not valid on the device FX0N"},
        {1, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Tessfold, ExcludedCountersOnlyInTheAdvice)
{
    // The cases stand on both edges of the gap: on FX0N counters 32 to 234 are excluded, while 31
    // and 235 are usable. On FX0S the gap begins at 16, and on FX1N counter 100 is usable.
    const AdviceCase cases[] = {
        {1, "CS31", OFFSET_ADVICE::Usable}, {1, "CS32", OFFSET_ADVICE::Excluded}, {1, "CN234", OFFSET_ADVICE::Excluded},
        {1, "CN235", OFFSET_ADVICE::Usable}, {2, "CS16", OFFSET_ADVICE::Excluded}, {2, "CS15", OFFSET_ADVICE::Usable},
        {3, "CS100", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

TEST_F(Tessfold, FiveByteFormCarriesTheSettings)
{
    settings->m_dwStationNumber = 0x1234;  // only the low byte travels
    settings->m_dwPcNumber = 0x07;
    // The offset is read in the table's radix and split low byte first: X017 is 15, and D8010 is
    // 0x1F4A, so 0x4A comes before 0x1F. "Q12" and the empty address give the same bytes as X000,
    // so the result alone does not tell a bad address from the first input.
    const CompressCase cases[] = {
        {4, "D8010", {8, 0x4A, 0x1F, 0x07, 0x34}},
        {1, "X017", {0, 15, 0, 0x07, 0x34}},
        {1, "Y177", {1, 127, 0, 0x07, 0x34}},
        {4, "M3071", {2, 0xFF, 0x0B, 0x07, 0x34}},
        {3, "S999", {3, 0xE7, 0x03, 0x07, 0x34}},
        {1, "TS063", {4, 63, 0, 0x07, 0x34}},
        {1, "CS100", {5, 100, 0, 0x07, 0x34}},
        {1, "TN005", {6, 5, 0, 0x07, 0x34}},
        {1, "CN254", {7, 254, 0, 0x07, 0x34}},
        {1, "d12", {8, 12, 0, 0x07, 0x34}},
        {1, "Q12", {0, 0, 0, 0x07, 0x34}},
        {1, "", {0, 0, 0, 0x07, 0x34}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 3);
}

TEST_F(Tessfold, SettingsTravelWithTheDriver)
{
    // Two different numbers, so that a mix-up of the two fields would show.
    settings->m_dwStationNumber = 3;
    settings->m_dwPcNumber = 9;
    driver->SetPLCModelIndex(4);

    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    DriverPtr other = LoadDriver("Tessfold.dll");
    ASSERT_TRUE(other->UnPackProperties(&packed));
    EXPECT_EQ(SettingsOf(*other)->m_dwStationNumber, 3u);
    EXPECT_EQ(SettingsOf(*other)->m_dwPcNumber, 9u);
    // A new driver starts on FX0N with 12 tables; 25 shows that the selected model was packed
    // along with the settings.
    EXPECT_EQ(TableNames(*other).size(), 25u);

    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    EXPECT_EQ(list.GetHead(), "[CMitsubishiProperties]");
    DriverPtr third = LoadDriver("Tessfold.dll");
    EXPECT_TRUE(third->UpdateFromStringList(&list));
    EXPECT_EQ(SettingsOf(*third)->m_dwStationNumber, 3u);
    EXPECT_EQ(SettingsOf(*third)->m_dwPcNumber, 9u);

    CStringList foreign;
    foreign.AddTail("[CHollinProperties]");
    foreign.AddTail("PanelAddress=5");
    // A list with another section's heading is refused, and the numbers read before it stay as
    // they were.
    EXPECT_FALSE(third->UpdateFromStringList(&foreign));
    EXPECT_EQ(SettingsOf(*third)->m_dwStationNumber, 3u);
}

TEST_F(Tessfold, HostileAddresses)
{
    // One decimal table with a two-letter prefix and one octal table with a single letter.
    ExpectHostileAddressesRefused(*driver, "TN");
    ExpectHostileAddressesRefused(*driver, "X");
}

using TessfoldRegistration = OtherMakerRegistration;

TEST_F(TessfoldRegistration, ProgrammingPortEntry)
{
    // The first text is the module name that the fixture above passes to LoadDriver, so a rename
    // has to reach both.
    ExpectRegistered({"Tessfold.dll", "Mitsubishi FX PP", "Mitsubishi FX PP.dll", "Mitsubishi FX PP", "Mitsubishi FX PP", 16,
                      "Serial", "Master", 1});
}

}  // namespace

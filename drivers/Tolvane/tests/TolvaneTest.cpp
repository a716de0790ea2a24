// The Tolvane driver loaded by its registered name: its two protocol entries, the
// direct-address tables of Tolvane4, Tolvane6 and Tolvane7, their byte forms, and the
// fourth model, Corran7, whose addresses go through the V-series driver it extends.
#include "drivers/Corran/tests/AddressTestSupport.h"

namespace {

using namespace family_test;

// Loads Tolvane.dll afresh for each test and checks it through the public driver interface. The
// first three models are compared with literal tables of direct addresses; the fourth must behave
// as the Corran code does, reached through the same object. Many tests switch models on one
// object, so they also show that tables, device address form and error texts follow the switch. A
// last group registers the library and reads its entries back from the registry.
class Tolvane : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Tolvane.dll");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

// Area is the outer order and size the inner one. The comparisons are between whole vectors, so a
// table in the wrong place fails as surely as a missing one.
const std::vector<CString> kDirectTables = {"%MX Table", "%MB Table", "%MW Table", "%MD Table",
                                                "%QX Table", "%QB Table", "%QW Table", "%QD Table",
                                                "%IX Table", "%IB Table", "%IW Table", "%ID Table"};

// Construction passes through the Corran constructor, which builds its own tables first; this test
// shows that none of them remain and that model 1 is selected.
TEST_F(Tolvane, NewObjectListsTheTolvane4TablesNotTheCorranOnes)
{
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Tolvane4");
    EXPECT_EQ(TableNames(*driver), kDirectTables);
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Tolvane4", "Tolvane6", "Tolvane7", "Corran7"}));
    // The four-by-four warning matrix, read row by row.
    EXPECT_EQ(Warnings(*driver), (std::vector<WORD>{0, 2, 2, 9, 2, 0, 2, 9, 2, 0, 0, 9, 9, 9, 9, 0}));
}

// What a table must report on the three direct-address models. Unit, block size and description
// are the same for all three, so just the span has a value per model.
struct DirectTableCase {
    const char* table;
    const char* span[3];  // Tolvane4, Tolvane6, Tolvane7
    ProtocolBaseUnit unit;
    int block;
    const char* description;
};

// The four M tables cover the same memory in different units: 49152 bits are 6144 bytes, 3072
// words or 1536 double words, hence last numbers 49151, 6143, 3071 and 1535. Models 2 and 3 have
// 65536 bits, which gives 65535, 8191, 4095 and 2047 in the same way.
const DirectTableCase kDirectTableCases[] = {
    {"%MX Table", {"%MX00000-%MX49151", "%MX00000-%MX65535", "%MX00000-%MX65535"}, ProtocolBaseUnit::PackedBit, 1, "Direct variable area as bits"},
    {"%MB Table", {"%MB00000-%MB06143", "%MB00000-%MB08191", "%MB00000-%MB08191"}, ProtocolBaseUnit::Byte, 59, "Direct variable area as bytes"},
    {"%MW Table", {"%MW00000-%MW03071", "%MW00000-%MW04095", "%MW00000-%MW04095"}, ProtocolBaseUnit::Word, 29, "Direct variable area as words"},
    {"%MD Table", {"%MD00000-%MD01535", "%MD00000-%MD02047", "%MD00000-%MD02047"}, ProtocolBaseUnit::DoubleWord, 14, "Direct variable area as double words"},
    {"%QX Table", {"%QX0.0.00-%QX3.7.63", "%QX0.0.00-%QX1.7.63", "%QX0.0.00-%QX0.3.63"}, ProtocolBaseUnit::PackedBit, 1, "Output image area as bits"},
    {"%QB Table", {"%QB0.0.00-%QB3.7.07", "%QB0.0.00-%QB1.7.07", "%QB0.0.00-%QB0.3.07"}, ProtocolBaseUnit::Byte, 59, "Output image area as bytes"},
    {"%QW Table", {"%QW0.0.00-%QW3.7.03", "%QW0.0.00-%QW1.7.03", "%QW0.0.00-%QW0.3.03"}, ProtocolBaseUnit::Word, 29, "Output image area as words"},
    {"%QD Table", {"%QD0.0.00-%QD3.7.01", "%QD0.0.00-%QD1.7.01", "%QD0.0.00-%QD0.3.01"}, ProtocolBaseUnit::DoubleWord, 14, "Output image area as double words"},
    {"%IX Table", {"%IX0.0.00-%IX3.7.63", "%IX0.0.00-%IX1.7.63", "%IX0.0.00-%IX0.3.63"}, ProtocolBaseUnit::PackedBit, 1, "Input image area as bits"},
    {"%IB Table", {"%IB0.0.00-%IB3.7.07", "%IB0.0.00-%IB1.7.07", "%IB0.0.00-%IB0.3.07"}, ProtocolBaseUnit::Byte, 59, "Input image area as bytes"},
    {"%IW Table", {"%IW0.0.00-%IW3.7.03", "%IW0.0.00-%IW1.7.03", "%IW0.0.00-%IW0.3.03"}, ProtocolBaseUnit::Word, 29, "Input image area as words"},
    {"%ID Table", {"%ID0.0.00-%ID3.7.01", "%ID0.0.00-%ID1.7.01", "%ID0.0.00-%ID0.3.01"}, ProtocolBaseUnit::DoubleWord, 14, "Input image area as double words"},
};

TEST_F(Tolvane, DirectTablesOfTheThreeTolvaneModels)
{
    // One object goes through the three models in turn, so a span left over from the previous
    // model would show up in the next pass.
    for (int model = 1; model <= 3; ++model) {
        driver->SetPLCModelIndex(model);
        EXPECT_EQ(TableNames(*driver), kDirectTables);
        for (const DirectTableCase& c : kDirectTableCases) {
            SCOPED_TRACE(std::to_string(model) + " " + c.table);
            CString name(c.table);
            // Looked up again for each model, because a rebuild destroys the earlier definitions
            // and would leave an old pointer dangling.
            CTableDefinition* table = driver->FindTableDefinition(&name);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(TableSpan(*driver, c.table), c.span[model - 1]);
            EXPECT_EQ(table->GetProtocolBaseUnit(), c.unit);
            EXPECT_EQ(table->GetMaxBlockSize(), c.block);
            EXPECT_EQ(*table->GetTableDescription(), c.description);
            EXPECT_EQ(table->IsTableReadOnly(), 0);
        }
    }
}

TEST_F(Tolvane, DescriptionOfAnImageTable)
{
    CString name("%QX Table");
    CString text;
    driver->FormatTableDefinition(&name, text);
    // The components appear in reading order: base, slot, point. Base and slot are shown as one
    // character although their fields are two wide, because the dot that fills the second place is
    // printed on a line of its own. The range is that of model 1, the model of a new object.
    EXPECT_EQ(text,
              "Output image area as bits\r\n\r\nOffset components:\r\n"
              "1 char decimal with increment 1    \r\n.\r\n1 char decimal with increment 1    \r\n.\r\n"
              "2 char decimal with increment 1    \r\n\r\n"
              "Offset range:\t0.0.00-3.7.63\r\nTable base unit:\tPacked Bit\r\nMax block size:\t1\r\n\r\n");
}

struct AddressCase {
    int model;
    const char* address;
    const char* table;  // null: the address fails with `text`
    const char* text;   // the address written back, or the error
};

// The same text can pass or fail by model: %QX1.2.63 is refused on model 3, where the base must be
// 0 and the slot at most 3, and %MW4095 is refused on model 1, which ends at 3071. Image addresses
// need all nine characters, three of prefix and six of number, while M numbers may be short. The
// prefix length follows the model too: "D0063" is looked up as "D00" on model 1, and "%MW0001" as
// "%" on Corran7.
const AddressCase kAddressCases[] = {
    {1, "%QX1.2.63", "%QX Table", "%QX1.2.63"},
    {2, "%QX1.2.63", "%QX Table", "%QX1.2.63"},
    {3, "%QX1.2.63", nullptr, "The offset specified is out of range, the valid range is 0.0.00-0.3.63 for the selected table"},
    {1, "%qx3.7.63", "%QX Table", "%QX3.7.63"},
    {1, "%IB3.7.08", nullptr, "The offset specified is out of range, the valid range is 0.0.00-3.7.07 for the selected table"},
    {1, "%QX1.2.6", nullptr, "The external address specified has too few characters, it should be at least 9 characters for the table %QX Table"},
    {1, "%QX1-2.63", nullptr, "The offset specified is missing a delimiter ."},
    {1, "%MW3071", "%MW Table", "%MW03071"},
    {2, "%MW3071", "%MW Table", "%MW03071"},
    {3, "%MW3071", "%MW Table", "%MW03071"},
    {1, "%MW4095", nullptr, "The offset specified is out of range, the valid range is 00000-03071 for the selected table"},
    {2, "%MW4095", "%MW Table", "%MW04095"},
    {3, "%MW4095", "%MW Table", "%MW04095"},
    {1, "%MX49151", "%MX Table", "%MX49151"},
    {1, "%MX000001", nullptr, "The external address specified has too many characters, it should be 8 characters max for the table %MX Table"},
    {1, "%Q", nullptr, "The external address is too short, at least 3 characters are needed to determin the table type"},
    {1, "%XW0001", nullptr, "The table %XW is not valid on the device Tolvane4"},
    {1, "D0063", nullptr, "The table D00 is not valid on the device Tolvane4"},
    // The fourth model keeps the V-series tables.
    {4, "D0063", "D Table", "D0063"},
    {4, "D4999", "D Table", "D4999"},
    {4, "M191F", "M Table", "M191F"},
    {4, "P0031", "P Table", "P0031"},
    {4, "y2550", "T0 Table", "Y2550"},
    {4, "%MW0001", nullptr, "The table % is not valid on the device Corran7"},
    {4, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
};

TEST_F(Tolvane, ExternalAddressesAndBack)
{
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
        ParseResult r = Parse(*driver, c.model, c.address);
        // Fatal, because after an unexpected outcome the table, text or error compared below would
        // mean nothing. The parser's own error is printed to show why an address failed.
        ASSERT_EQ(r.ok, c.table != nullptr) << r.error;
        if (r.ok) {
            EXPECT_EQ(r.table, c.table);
            EXPECT_EQ(r.back, c.text);
        } else {
            EXPECT_EQ(r.error, c.text);
        }
    }
}

struct Corran7TableCase {
    const char* table;
    const char* span;
    ProtocolBaseUnit unit;
    int block;
};

// Selecting model 4 on a driver built as Tolvane4 must replace all twelve direct tables with the
// ten V-series ones.
TEST_F(Tolvane, Corran7UsesTheCorranTablesThroughTheDerivedClass)
{
    driver->SetPLCModelIndex(4);
    EXPECT_EQ(driver->GetModelName(), "Corran7");
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"M Table", "P Table", "K Table", "L Table", "F Table", "D Table",
                                                             "T Table", "T0 Table", "C Table", "C0 Table"}));
    // In the bit tables the last character is a hexadecimal bit number after a three-digit decimal
    // word number, so M191F is bit 15 of word 191. The T0 and C0 tables are addressed with Y and
    // X, letters that their names do not contain.
    const Corran7TableCase cases[] = {
        {"M Table", "M0000-M191F", ProtocolBaseUnit::PackedBit, 16}, {"P Table", "P0000-P031F", ProtocolBaseUnit::PackedBit, 16},
        {"K Table", "K0000-K031F", ProtocolBaseUnit::PackedBit, 16}, {"L Table", "L0000-L063F", ProtocolBaseUnit::PackedBit, 16},
        {"F Table", "F0000-F063F", ProtocolBaseUnit::PackedBit, 16}, {"D Table", "D0000-D4999", ProtocolBaseUnit::Word, 29},
        {"T Table", "T0000-T0255", ProtocolBaseUnit::Word, 29},      {"T0 Table", "Y0000-Y2550", ProtocolBaseUnit::PackedBit, 16},
        {"C Table", "C0000-C0255", ProtocolBaseUnit::Word, 29},      {"C0 Table", "X0000-X2550", ProtocolBaseUnit::PackedBit, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        CString name(c.table);
        CTableDefinition* table = driver->FindTableDefinition(&name);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(TableSpan(*driver, c.table), c.span);
        EXPECT_EQ(table->GetProtocolBaseUnit(), c.unit);
        EXPECT_EQ(table->GetMaxBlockSize(), c.block);
    }
    // Corran7 writes timers with one digit at least, unlike the V-series models.
    EXPECT_EQ(Parse(*driver, 4, "T7").back, "T0007");

    // The device address follows the model: two decimal digits, or the Corran hex form.
    CString error;
    // The model passed with the call decides the form: "FF" is a valid hexadecimal address for
    // model 4 but not a decimal one for model 1.
    EXPECT_TRUE(driver->ValidateDeviceAddress("FF", error, 4)) << error.GetString();
    EXPECT_FALSE(driver->ValidateDeviceAddress("FF", error, 1));
    EXPECT_TRUE(driver->ValidateDeviceAddress("99", error, 1)) << error.GetString();

    // And back: the Tolvane tables return with the model.
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(TableNames(*driver), kDirectTables);
    // 4095 is the last word of model 2 and beyond the end of model 1, so this also tells the two
    // sets of limits apart.
    EXPECT_EQ(Parse(*driver, 2, "%MW4095").back, "%MW04095");
}

TEST_F(Tolvane, SheetOffersTheFourModelsAndFollowsTheChoice)
{
    // Without a runner there is no screen to show the sheet on, and the call must return an error
    // code instead of blocking.
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 2009u) << "no display";
    EXPECT_EQ(driver->GetDeviceProperties()->GetModelList().GetSize(), 4);

    // The engineer picks Corran7 on the sheet: the V-series tables and device form follow.
    CKSSheet::SetModalRunner([this](CKSSheet&) {
        // Stands in for the user: it changes just the model index and returns 1, the value of the
        // OK button. Rebuilding the tables and the device address is left to the driver, which is
        // what the checks after the call look at.
        driver->GetDeviceProperties()->m_nModelIndex = 4;
        return INT_PTR{1};
    });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    // The runner belongs to the sheet class and has captured this fixture, so it must be removed
    // before the fixture is destroyed, or a later sheet would call into a dead object.
    CKSSheet::SetModalRunner(nullptr);
    EXPECT_EQ(TableSpan(*driver, "D Table"), "D0000-D4999");
    CString text;
    driver->FormatDeviceRange(text);
    EXPECT_EQ(text, "00-FF");
}

// Covers both packed forms. Direct addresses start with area and size; M numbers follow as four
// bytes, low byte first, so 3071 = 0x0BFF becomes FF 0B 00 00, while image addresses add base,
// slot and point. Corran7 uses one table byte and a two-byte number, with a further byte for the
// bit: M015F gives word 15, bit 15. An expected 0xEE is what the array held before the call: X is
// no area, Z is no size, and "%Q" has no size letter.
TEST_F(Tolvane, PackedAddressBytes)
{
    struct Case {
        const char* address;
        int model;
        std::vector<int> bytes;
    } const cases[] = {
        {"%QX1.2.63", 1, {1, 0, 1, 2, 63}},
        {"%ib3.7.07", 1, {2, 1, 3, 7, 7}},
        {"%QD0.3.01", 3, {1, 3, 0, 3, 1}},
        {"%MW3071", 1, {0, 2, 0xFF, 0x0B, 0, 0}},
        {"%MX65535", 2, {0, 0, 0xFF, 0xFF, 0, 0}},
        {"%MD00001", 1, {0, 3, 1, 0, 0, 0}},
        {"%XW0001", 1, {0xEE}},
        {"%MZ0001", 1, {0xEE}},
        {"%Q", 1, {0xEE}},
        // The Corran7 model packs as the V-series controllers do.
        {"D0063", 4, {7, 63, 0}},
        {"M015F", 4, {0, 15, 0, 15}},
        {"X0120", 4, {5, 12, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Compress(*driver, c.address, c.model), c.bytes);
    }
}

// The receiving object starts on model 1, so unpacking has to restore the model and also rebuild
// the tables for it; the name alone would not prove the second.
TEST_F(Tolvane, SettingsOfTheCorran7ModelSurvivePacking)
{
    driver->SetPLCModelIndex(4);
    CByteArray bytes;
    ASSERT_TRUE(driver->PackProperties(&bytes));
    DriverPtr other = LoadDriver("Tolvane.dll");
    ASSERT_TRUE(other->UnPackProperties(&bytes));
    EXPECT_EQ(other->GetModelName(), "Corran7");
    EXPECT_EQ(TableSpan(*other, "D Table"), "D0000-D4999");
}

// The Tolvane library links the Corran one, so both factories exist in one process. Each load must
// still produce its own class: eleven tables on the Corran object, against ten for the Corran7
// model here.
TEST_F(Tolvane, TheLinkedCorranDriverStaysItself)
{
    // Both libraries in one process: each factory makes its own class.
    DriverPtr corran = LoadDriver("Corran.dll");
    ASSERT_NE(corran, nullptr);
    EXPECT_EQ(corran->GetModelName(), "ZEL V18P3");
    EXPECT_EQ(TableNames(*corran).size(), 11u);
    EXPECT_EQ(driver->GetModelName(), "Tolvane4");
    DriverPtr second = LoadDriver("Tolvane.dll");
    // Released while the second Tolvane object is alive, whose class still needs code from the
    // Corran library. The table listing that follows would break if that library had been
    // unloaded.
    corran.reset();
    EXPECT_EQ(TableNames(*second), kDirectTables) << "freeing the Corran library leaves the one Tolvane needs";
}

// An empty subclass, there to give the registration tests a suite name of their own.
class TolvaneRegistration : public RegistryTest {};

TEST_F(TolvaneRegistration, TwoEntriesUnderEachKeyAfterRegisteringTwice)
{
    // The second round repeats the registration over existing entries and expects the same keys,
    // so registering again must neither add duplicates nor alter values.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunRegdriver("Tolvane.dll"), 0);
        ExpectSubKeys(kVantrelProtocols, {"Tolvane Series Loader", "Tolvane4, Tolvane6, Tolvane7 & Corran7"});
        // The first protocol is filed under a different name here, with a comma instead of the
        // ampersand used under the other key; the loader has the same name in both.
        ExpectSubKeys(kOpcProtocols, {"Tolvane Series Loader", "Tolvane4, Tolvane6, Tolvane7, Corran7"});
        ExpectEntry({"Tolvane4, Tolvane6, Tolvane7 & Corran7", "Tolvane4, Tolvane6, Tolvane7, Corran7",
                     "Tolvane4 and Tolvane6.dll", "Tolvane.dll", "Tolvane4, Tolvane6, Tolvane7 & Corran7",
                     "Tolvane4, Tolvane6, Tolvane7, Corran7", 3, "Serial", true});
        ExpectEntry({"Tolvane Series Loader", "Tolvane Series Loader", "Tolvane Series Loader.dll", "Tolvane.dll",
                     "Tolvane4, Tolvane6, Tolvane7 & Corran7 Loader", "Tolvane4, Tolvane6, Tolvane7 & Corran7 Loader", 15,
                     "Serial", true});
    }
    SProtocolInfo loader;
    ASSERT_TRUE(CKSRegAccess::ReadProtocolInfo("Tolvane Series Loader", loader, 0));
    EXPECT_EQ(loader.m_dwProtocol, 15u);
    // Creates the driver from the registry entry instead of a library name. Both entries point to
    // Tolvane.dll, so the loader, protocol number 15, must give an ordinary driver that starts on
    // the first model.
    DriverPtr loaded(CProtocolInfo::CreateProtocolInfo(loader));
    ASSERT_NE(loaded, nullptr) << "the loader entry loads the same driver";
    EXPECT_EQ(loaded->GetModelName(), "Tolvane4");
}

}  // namespace

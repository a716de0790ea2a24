// The driver interface's base behaviour, through a small driver.
#include "TestDriver.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a fresh CTestDriverInfo, or a bare CProtocolInfo, calls its public interface
// and compares the exact results and message texts. Rebuilds of the address tables are seen
// through tableInfoCalls, which the driver raises on each TableInfo call, or through "W Table",
// which exists on model 2 alone. The modal runner and the page factory are static and outlive a
// test, so a test that sets one must put nullptr back before it ends.
TEST(ProtocolInfo, ModelSelection)
{
    CTestDriverInfo driver;
    // The constructor has already built the tables once, so the checks compare against a count
    // taken here and not against zero.
    int calls = driver.tableInfoCalls;
    driver.SetPLCModelIndex(1);
    EXPECT_EQ(driver.tableInfoCalls, calls) << "the current index does not rebuild";

    driver.SetPLCModelIndex(2);
    EXPECT_EQ(driver.GetModelName(), "Beta");
    // Index 0 is not stored as given: it turns into 1, and the name follows from "Beta" back to
    // "Alpha".
    driver.SetPLCModelIndex(0);
    EXPECT_EQ(driver.GetPLCModelIndex(), 1) << "0 selects model 1 when the driver lists models";
    EXPECT_EQ(driver.GetModelName(), "Alpha");

    calls = driver.tableInfoCalls;
    driver.SetPLCModelIndex(7);
    EXPECT_EQ(driver.GetPLCModelIndex(), 7);
    EXPECT_EQ(driver.GetModelName(), "Alpha") << "an index beyond the list keeps the name";
    EXPECT_EQ(driver.tableInfoCalls, calls + 1) << "but still rebuilds";

    // A negative index is stored unchanged too, and like 7 it leaves the last valid name in place.
    driver.SetPLCModelIndex(-3);
    EXPECT_EQ(driver.GetPLCModelIndex(), -3);
    EXPECT_EQ(driver.GetModelName(), "Alpha");
}

TEST(ProtocolInfo, TableQueries)
{
    CTestDriverInfo driver;
    CString d("D Table");
    CString nope("Nope");
    EXPECT_EQ(driver.GetMaxBlockSize(&d), 32);
    // An unknown table name is no error in these queries. It gives block size 0, base unit Word
    // and a null offset, so a caller of GetFirstValidOffset must check the pointer.
    EXPECT_EQ(driver.GetMaxBlockSize(&nope), 0);
    EXPECT_EQ(driver.GetProtocolBaseUnit(&d), ProtocolBaseUnit::Word);
    EXPECT_EQ(driver.GetProtocolBaseUnit(&nope), ProtocolBaseUnit::Word);
    EXPECT_EQ(driver.GetFirstValidOffset(&nope), nullptr);
    CString lower("d Table");
    EXPECT_FALSE(driver.IsValidTableName(&lower)) << "names compare exactly";

    CStringArray names;
    driver.EnumerateTableNames(names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1], "R Table");
    CString first;
    driver.GetFirstTableName(first);
    EXPECT_EQ(first, "D Table");

    // The table cursor returns null once after the last table and then starts over. The second
    // pass would count 0 if the cursor stayed at the end.
    for (int pass = 0; pass < 2; ++pass) {
        int count = 0;
        while (driver.GetNextTableDefinition())
            ++count;
        EXPECT_EQ(count, 2);
    }
    // Both limits are padded to the width of the offset, here 2 digits, hence "00". The device
    // range has 3 digits, and its text replaces the one already in the string.
    CString range;
    driver.FormatOffsetRange(&d, range);
    EXPECT_EQ(range, "00-99");
    driver.FormatDeviceRange(range);
    EXPECT_EQ(range, "001-255");
}

TEST(ProtocolInfo, AddressConversionMessages)
{
    // The limits in the messages are the one-letter prefix plus the digits: at least 1 + 1 = 2
    // characters, at most 1 + 2 = 3 for the D table. "D5" passes because leading zeros may be left
    // out. "D5x" has an allowed length and fails only when its digits are read.
    struct Case {
        const char* address;
        bool ok;
        const char* error;
    } const cases[] = {
        {"D5", true, ""},
        {"D05", true, ""},
        {"D", false, "The external address specified has too few characters, it should be at least 2 characters for the table D Table"},
        {"D123", false, "The external address specified has too many characters, it should be 3 characters max for the table D Table"},
        {"Q1", false, "The table Q is not valid on the device Alpha"},
        {"D5x", false, "The offset specified has a decimal component which is not a valid decimal number"},
    };
    CTestDriverInfo driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CString error;
        EXPECT_EQ(driver.ValidateAddress(c.address, error, 1), c.ok);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ProtocolInfo, OffsetToAddressChecksTableAndOffset)
{
    CTestDriverInfo driver;
    CString table("D Table");
    // Raw value 7 with width 2 formats as "07", and the driver puts the table's letter before it,
    // giving "D07".
    CKSLocation offset(7, TableOffsetRange{0, 99}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
    CString address("x");
    CString error;
    ASSERT_TRUE(driver.GetRemoteAddressFromOffset(address, &offset, &table, error));
    EXPECT_EQ(address, "D07");

    CKSLocation outside(150, TableOffsetRange{0, 99}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
    // The address still holds "D07" from the call above, so the empty string checked next shows
    // that a failed conversion clears it.
    EXPECT_FALSE(driver.GetRemoteAddressFromOffset(address, &outside, &table, error));
    EXPECT_EQ(address, "");
    EXPECT_EQ(error, "The offset specified is out of range, the valid range is 00-99 for the selected table");

    CString unknown("Q Table");
    // The offset is valid here, so the table name alone causes the failure. This message carries
    // the whole name "Q Table", while reading an address reports just the letter.
    EXPECT_FALSE(driver.GetRemoteAddressFromOffset(address, &offset, &unknown, error));
    EXPECT_EQ(error, "The table Q Table is not valid on the device Alpha");
}

TEST(ProtocolInfo, OffsetAdvice)
{
    // The rows fix which rule wins where several apply. D56 lies in the read-only range 50-59 and
    // the write-only range 55-60, and write-only wins. R5 is excluded, but the read-only flag of
    // the whole table wins. R7 lies in a write-only range, which beats that flag. W002/03 is raw 2
    // * 16 + 3 = 35, outside the range 3-4, so its advice comes from the table's write-only flag.
    struct Case {
        const char* address;
        int model;
        OFFSET_ADVICE advice;
    } const cases[] = {
        {"D00", 1, OFFSET_ADVICE::Usable},   {"D15", 1, OFFSET_ADVICE::Excluded}, {"D52", 1, OFFSET_ADVICE::ReadOnly},
        {"D56", 1, OFFSET_ADVICE::WriteOnly}, {"D60", 1, OFFSET_ADVICE::WriteOnly}, {"R5", 1, OFFSET_ADVICE::ReadOnly},
        {"R7", 1, OFFSET_ADVICE::WriteOnly}, {"R8", 1, OFFSET_ADVICE::ReadOnly},  {"W002/03", 2, OFFSET_ADVICE::WriteOnly},
    };
    CTestDriverInfo driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CString address(c.address);
        CString error;
        // Starting from Excluded proves that a Usable result was written by the call and is not
        // left over.
        OFFSET_ADVICE advice = OFFSET_ADVICE::Excluded;
        ASSERT_TRUE(driver.GetAddressAdvice(address, advice, error, c.model)) << error.GetString();
        EXPECT_EQ(advice, c.advice);
    }
    CString bad("Q1");
    CString error;
    OFFSET_ADVICE advice = OFFSET_ADVICE::Excluded;
    EXPECT_FALSE(driver.GetAddressAdvice(bad, advice, error, 1));
    // A failed lookup also writes the advice, so the return value and not the advice tells whether
    // the address was understood.
    EXPECT_EQ(advice, OFFSET_ADVICE::Usable);
}

TEST(ProtocolInfo, IncAddress)
{
    // The next address repeats the step from previous to current: D05 to D07 is +2, giving D09,
    // and D09 to D07 is -2, giving D05. Where no step can be taken, the current address comes back
    // and the call still succeeds: R1 is in another table than D05, and D98 + 48 = 146 is beyond
    // 99.
    struct Case {
        const char* previous;
        const char* current;
        bool ok;
        const char* next;
    } const cases[] = {
        {"D05", "D05", true, "D05"},  {"D05", "D07", true, "D09"}, {"D09", "D07", true, "D05"},
        {"D05", "R1", true, "R1"},    {"D50", "D98", true, "D98"}, {"D02", "D01", true, "D00"},
        {"Q1", "D01", false, "kept"},
    };
    CTestDriverInfo driver;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " " + c.current);
        CString previous(c.previous);
        CString current(c.current);
        // The marker shows that a failure, as with the unknown table in "Q1", leaves the output
        // untouched.
        CString next("kept");
        CString error;
        EXPECT_EQ(driver.IncAddress(next, previous, current, error, 1), c.ok) << error.GetString();
        EXPECT_EQ(next, c.next);
    }
}

TEST(ProtocolInfo, BaseRejectsEveryAddress)
{
    // The bare base class has no tables, so even "D01", which the test driver accepts, is refused.
    // Its model list holds one placeholder entry and is not empty.
    CProtocolInfo base;
    CString error;
    EXPECT_FALSE(base.ValidateAddress("D01", error, 0));
    EXPECT_FALSE(base.ValidateAddress("", error, 0));
    CStringArray models;
    base.EnumeratePLCModels(models);
    ASSERT_EQ(models.GetSize(), 1);
    EXPECT_EQ(models[0], "Not implemented");
}

TEST(ProtocolInfo, DeviceAddressLengthAndDescription)
{
    CProtocolInfo base;
    // The base class's own device address is 3 characters wide, and shorter input such as "12" is
    // accepted down to one character.
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    } const cases[] = {
        {"", false, "The device address specified has too few characters, it should be at least 1 characters"},
        {"1234", false, "The device address specified has too many characters, it should be 3 characters max"},
        {"12", true, ""},
    };
    for (const auto& c : cases) {
        CString error;
        EXPECT_EQ(base.ValidateDeviceAddress(c.text, error, 0), c.ok);
        EXPECT_EQ(error, c.error);
    }
    // The description of a device address in use replaces the caller's text. The sentence for an
    // unused one is appended instead, as SingleValueDeviceAddressIsNotUsed shows.
    CString text("replaced");
    base.FormatDeviceDefinition(text);
    EXPECT_EQ(text, "Offset components:\r\n3 char decimal with increment 1    \r\n\r\nOffset range:\t001-255\r\n");
}

class CNoStationInfo : public CProtocolInfo {
public:
    // A virtual call in a constructor reaches the override of the class being constructed, so this
    // sets the address below. The override of a class derived from this one would not run here.
    CNoStationInfo() { DeviceAddressInfo(); }
    void DeviceAddressInfo() override
    {
        // Lowest and highest value are both 0. A range with a single value leaves nothing to
        // choose, and that marks the device address as unused.
        m_DeviceAddress = CKSLocation(TableOffsetRange{0, 0}, KSLocationDescriptor{1, RADIX_DECIMAL, 1, 1});
    }
};

TEST(ProtocolInfo, SingleValueDeviceAddressIsNotUsed)
{
    CNoStationInfo driver;
    CString text("Before\r\n");
    driver.FormatDeviceDefinition(text);
    EXPECT_EQ(text, "Before\r\nDevice address is not used by this protocol\r\n");
}

TEST(ProtocolInfo, ModalSheetWithoutDisplayFailsAndRebuildsOtherwise)
{
    CTestDriverInfo driver;
    EXPECT_EQ(driver.GetDevicePropertySheet()->GetCaption(), "External Device Properties");
    int calls = driver.tableInfoCalls;
    // No modal runner is set, so the sheet cannot be shown: the call returns 2009 and leaves the
    // tables alone. The access value 1 has still been stored in the device properties by then.
    EXPECT_EQ(driver.DisplayModalPropertySheet(1), 2009u);
    EXPECT_EQ(driver.tableInfoCalls, calls);
    EXPECT_EQ(driver.GetDeviceProperties()->GetAccess(), 1u);

    const INT_PTR kCancel = 2;
    CKSSheet::SetModalRunner([&](CKSSheet&) { return kCancel; });
    EXPECT_EQ(driver.DisplayModalPropertySheet(0), 0u);
    CKSSheet::SetModalRunner(nullptr);
    EXPECT_EQ(driver.tableInfoCalls, calls + 1) << "a cancelled sheet still rebuilds";
}

TEST(ProtocolInfo, SettingsOfAnotherDriverDoNotRead)
{
    // Settings that read but were not written for this driver: bytes left over,
    // or a model the driver does not have.
    CTestDriverInfo source;
    source.SetPLCModelIndex(2);
    CByteArray longer;
    ASSERT_TRUE(source.PackProperties(&longer));
    // One byte after otherwise valid settings must be enough to have them refused.
    longer.Add(0);
    CTestDriverInfo other;
    other.SetPLCModelIndex(3);  // "QDT Inverter" of a driver with three models
    CByteArray foreignModel;
    ASSERT_TRUE(other.PackProperties(&foreignModel));

    for (CByteArray* bytes : {&longer, &foreignModel}) {
        CTestDriverInfo target;
        const int calls = target.tableInfoCalls;
        // Refused settings leave index and name at the constructor's model 1, yet the tables are
        // built again. The count is therefore only required to grow, not to grow by a fixed
        // number.
        EXPECT_FALSE(target.UnPackProperties(bytes));
        EXPECT_EQ(target.GetPLCModelIndex(), 1);
        EXPECT_EQ(target.GetModelName(), "Alpha");
        EXPECT_GT(target.tableInfoCalls, calls) << "the tables are rebuilt for the kept model";
        CString d("D Table");
        EXPECT_TRUE(target.IsValidTableName(&d));
    }
}

TEST(ProtocolInfo, PackedPropertiesRoundTripAndBadBytesChangeNothing)
{
    CTestDriverInfo source;
    source.SetPLCModelIndex(2);
    CByteArray bytes;
    ASSERT_TRUE(source.PackProperties(&bytes));

    CTestDriverInfo target;
    ASSERT_TRUE(target.UnPackProperties(&bytes));
    EXPECT_EQ(target.GetPLCModelIndex(), 2);
    EXPECT_EQ(target.GetModelName(), "Beta");
    // The target started on model 1, which lacks this table, so finding it proves that loading
    // rebuilt the tables after the index had changed.
    CString w("W Table");
    EXPECT_TRUE(target.IsValidTableName(&w)) << "loading the settings rebuilds the tables";

    CTestDriverInfo untouched;
    CByteArray shortBytes;
    shortBytes.Add(1);
    shortBytes.Add(0);
    EXPECT_FALSE(untouched.UnPackProperties(&shortBytes));
    EXPECT_EQ(untouched.GetPLCModelIndex(), 1);
    EXPECT_FALSE(untouched.IsValidTableName(&w));

    CPropertiesArray properties;
    source.AddProperties(properties);
    ASSERT_EQ(properties.GetSize(), 1);
    // The pointers are compared: the array receives the driver's own properties object, not a
    // copy, so it must not be used after the driver is gone.
    EXPECT_EQ(properties[0], source.GetDeviceProperties());
}

}  // namespace

namespace {

// A page as a GUI program would register it: on OK it writes the chosen model back.
class ModelPage : public CKSPage {
public:
    explicit ModelPage(CKSProperties* owner) : CKSPage(owner, 1) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties* owner) override
    {
        // The cast relies on the factory being registered for CDeviceProperties alone. The index
        // is written directly, past SetPLCModelIndex, so the tables stay old until the sheet call
        // rebuilds them.
        static_cast<CDeviceProperties*>(owner)->m_nModelIndex = 2;
        return true;
    }
};

TEST(ProtocolInfo, RegisteredDevicePageRunsOnTheDriversSheet)
{
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties),
                                       [](CKSProperties& owner) { return std::make_unique<ModelPage>(&owner); });
    CTestDriverInfo driver;
    // The factory is withdrawn before the sheet is asked for, and the page is there all the same,
    // so it was made while the driver was constructed. Registering after that point would come too
    // late for this driver.
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties), nullptr);
    CKSSheet* sheet = driver.GetDevicePropertySheet();
    ASSERT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetPage(0)->GetOwner(), driver.GetDeviceProperties());

    const INT_PTR kOk = 1;
    // This runner stands for a user pressing OK: it lets each page write to its owner and then
    // returns the OK code.
    CKSSheet::SetModalRunner([](CKSSheet& s) {
        for (int i = 0; i < s.GetPageCount(); ++i)
            s.GetPage(i)->UpdateProperties(s.GetPage(i)->GetOwner());
        return kOk;
    });
    EXPECT_EQ(driver.DisplayModalPropertySheet(0), 0u);
    CKSSheet::SetModalRunner(nullptr);
    CString w("W Table");
    EXPECT_TRUE(driver.IsValidTableName(&w)) << "the model chosen on the page takes effect";
}

}  // namespace

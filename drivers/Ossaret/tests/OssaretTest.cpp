// The drive driver, loaded by its registered name as the suite loads it: its
// registration, models, tables, address conversions, advice and byte forms.
#include "drivers/common/testing/DriverTestSupport.h"

namespace {

using namespace driver_test;

// Each test gets its own freshly loaded driver, so a model chosen in one test cannot leak into the
// next. SetUpTestSuite runs once before the first SetUp, which needs the driver folder in the
// environment to find the library.
class Ossaret : public ::testing::Test {
protected:
    // The last argument of setenv is 0, so a folder already present in the environment wins over
    // the build's own path.
    static void SetUpTestSuite()
    {
        // Run by hand the program finds the build's drivers; CTest sets the folder.
        setenv("KS_DRIVER_DIR", KS_TEST_BINARY_DIR "/drivers", 0);
    }
    void SetUp() override
    {
        CString name("Ossaret.dll");
        driver.reset(CProtocolInfo::CreateProtocolInfo(&name));
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests below
        // use the driver without checking it again.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Ossaret, StartsOnModelOneWithItsTables)
{
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "QDR Inverter");
    std::vector<CString> expected = {"F Table", "E Table", "C Table", "P Table", "H Table",
                                     "A Table", "o Table", "S Table", "M Table", "X Table"};
    // The vectors are compared element by element, so the order of the tables counts as much as
    // their names.
    EXPECT_EQ(TableNames(*driver), expected);
    CStringArray models;
    driver->EnumeratePLCModels(models);
    std::vector<CString> modelNames(models.begin(), models.end());
    std::vector<CString> expectedModels = {"QDR Inverter", "QDRL Inverter", "QDW Inverter", "QDN Inverter", "QDT Inverter"};
    EXPECT_EQ(modelNames, expectedModels);
}

// Switching the model on one live driver must replace its tables: each pass expects just the new
// model's list, with nothing left from the model before.
TEST_F(Ossaret, TablesOfEachModel)
{
    // One letter stands for one table, in the order the driver lists them. Case matters: model 3
    // has both an x and an X table.
    struct Case {
        int model;
        const char* prefixes;
    } const cases[] = {{1, "FECPHAoSMX"}, {2, "FECPHAoSMX"}, {3, "FECPHJySMwxzX"}, {4, "FECPHAJySMwxzX"}, {5, "FECPHAJybrdU"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        driver->SetPLCModelIndex(c.model);
        std::vector<CString> expected;
        // Walks the letters up to the terminating null, so "FEC" would give "F Table", "E Table",
        // "C Table".
        for (const char* p = c.prefixes; *p; ++p)
            expected.push_back(CString(*p) + " Table");
        EXPECT_EQ(TableNames(*driver), expected);
        for (const CString& name : expected) {
            CString n(name);
            CTableDefinition* table = driver->FindTableDefinition(&n);
            EXPECT_EQ(table->GetProtocolBaseUnit(), ProtocolBaseUnit::DoubleWord);
            EXPECT_EQ(table->GetMaxBlockSize(), 1);
            EXPECT_EQ(*table->GetBitOffsetDelimiter(), ".");
            EXPECT_EQ(table->IsTableWriteOnly(), 0);
        }
    }
}

TEST_F(Ossaret, ModelChangeWarningMatrix)
{
    // Models 1 and 2, which share one table list, change into each other with 0, as does a model
    // into itself; the other pairs give 6. The matrix is symmetric, so it cannot show whether a
    // row is the old or the new model.
    const WORD expected[5][5] = {{0, 0, 6, 6, 6}, {0, 0, 6, 6, 6}, {6, 6, 0, 6, 6}, {6, 6, 6, 0, 6}, {6, 6, 6, 6, 0}};
    CDeviceProperties* device = driver->GetDeviceProperties();
    // The warnings lie in one flat array, row after row: row 1, column 2 is element 1 * 5 + 2 = 7.
    // The size is asserted first because the loop reads up to element 24.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 25);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(device->m_ModelWarnings[r * 5 + c], expected[r][c]) << r << "," << c;
}

TEST_F(Ossaret, TableDescriptions)
{
    // A null text marks a table whose description is checked by its first line alone; the other
    // rows compare the whole text, tabs and line ends included.
    struct Case {
        int model;
        const char* table;
        const char* text;
    } const cases[] = {
        {1, "H Table",
         "High performance functions\r\n\r\nOffset components:\r\n2 char decimal with increment 1    \r\n\r\n"
         "Offset range:\t03-39\r\nTable base unit:\tDouble Word\r\nMax block size:\t1\r\n\r\n"
         "The following ranges are not available:\r\n\r\n\t\t17-17\r\n\t\t29-29\r\n\r\n"
         "The following ranges are read only:\r\n\r\n\t\t31-39\r\n\r\n"},
        {2, "M Table",
         "Monitoring data functions\r\n\r\nOffset components:\r\n2 char decimal with increment 1    \r\n\r\n"
         "Offset range:\t01-48\r\nTable base unit:\tDouble Word\r\nMax block size:\t1\r\n\r\n"
         "The following ranges are not available:\r\n\r\n\t\t2-4\r\n\t\t6-6\r\n\t\t22-22\r\n\t\t27-45\r\n\t\t47-47\r\n\r\n"
         "The whole table is read only\r\n\r\n"},
        {3, "w Table", nullptr},
        {5, "U Table",
         "Application functions 3\r\n\r\nOffset components:\r\n2 char decimal with increment 1    \r\n\r\n"
         "Offset range:\t00-91\r\nTable base unit:\tDouble Word\r\nMax block size:\t1\r\n\r\n"
         "The following ranges are not available:\r\n\r\n\t\t51-70\r\n\t\t26-80\r\n\t\t86-90\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        driver->SetPLCModelIndex(c.model);
        CString name(c.table);
        CString text;
        driver->FormatTableDefinition(&name, text);
        // The first line of the w table's description is 39 characters plus \r\n, hence the 41
        // taken from the left. A reworded title needs a new count here.
        if (c.text)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_EQ(text.Left(41), "Keypad related function codes (w codes)\r\n");
    }
}

// One external address and what parsing it on the given model must yield. The ok flag decides
// which of the remaining fields are compared: table and raw when it is set, error when it is not.
struct AddressCase {
    int model;
    const char* address;
    bool ok;
    const char* table;  // on success
    int raw;            // on success
    const char* error;  // on failure
};

// The rows cover both sides of the limits: F42 is the last offset of its table and F43 fails; one
// digit is enough, none or three are refused on length. Letters are case-sensitive, so f01 fails
// where F7 passes. The range belongs to the model as well as the table: o29 is valid on model 1,
// while model 2 stops at o00.
const AddressCase kAddresses[] = {
    {1, "F42", true, "F Table", 42, ""},
    {1, "F7", true, "F Table", 7, ""},
    {1, "o29", true, "o Table", 29, ""},
    {1, "F43", false, "", 0, "The offset specified is out of range, the valid range is 00-42 for the selected table"},
    {1, "J10", false, "", 0, "The table J is not valid on the device QDR Inverter"},
    {3, "J10", true, "J Table", 10, ""},
    {1, "f01", false, "", 0, "The table f is not valid on the device QDR Inverter"},
    {3, "x05", true, "x Table", 5, ""},
    {3, "X05", true, "X Table", 5, ""},
    {1, "", false, "", 0, "The external address is too short, at least 1 characters are needed to determin the table type"},
    {1, "F", false, "", 0, "The external address specified has too few characters, it should be at least 2 characters for the table F Table"},
    {1, "F123", false, "", 0, "The external address specified has too many characters, it should be 3 characters max for the table F Table"},
    {1, "Fx1", false, "", 0, "The offset specified has a decimal component which is not a valid decimal number"},
    {2, "o00", true, "o Table", 0, ""},
    {2, "o01", false, "", 0, "The offset specified is out of range, the valid range is 00-00 for the selected table"},
};

// Parses each address, then formats the result back. A rejected address must also be rejected by
// ValidateAddress with the same message, so the two entry points cannot drift apart.
TEST_F(Ossaret, ExternalAddressToTableAndOffsetAndBack)
{
    for (const auto& c : kAddresses) {
        SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
        // GetOffsetFromRemoteAddress and GetRemoteAddressFromOffset take no model and work on the
        // current one, so it has to be set before them; ValidateAddress is given the model as an
        // argument.
        driver->SetPLCModelIndex(c.model);
        CKSLocation offset;
        CString table;
        CString address(c.address);
        CString error;
        bool ok = driver->GetOffsetFromRemoteAddress(offset, table, &address, error);
        ASSERT_EQ(ok, c.ok) << error.GetString();
        if (!ok) {
            EXPECT_EQ(error, c.error);
            CString validateError;
            EXPECT_FALSE(driver->ValidateAddress(c.address, validateError, c.model));
            EXPECT_EQ(validateError, c.error);
            // A refused address has no table or offset to compare or to convert back.
            continue;
        }
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(offset.GetRawLocation(), c.raw);
        CString back;
        ASSERT_TRUE(driver->GetRemoteAddressFromOffset(back, &offset, &table, error));
        CString twoDigits;
        // The way back pads to two digits, so "F7" must return as "F07". Reading the first
        // character is in bounds because the empty address is a failing row and never gets this
        // far.
        twoDigits.Format("%c%02d", c.address[0], c.raw);
        EXPECT_EQ(back, twoDigits);
    }
}

TEST_F(Ossaret, OffsetAdvice)
{
    // The advice follows the ranges in the table descriptions: on model 1, H17 is the unavailable
    // range 17-17 and H35 lies in the read-only 31-39. On model 5, U30 falls in the unavailable
    // 26-80 while U25 is just below it.
    struct Case {
        int model;
        const char* address;
        OFFSET_ADVICE advice;
    } const cases[] = {
        {1, "F42", OFFSET_ADVICE::Usable},  {1, "F19", OFFSET_ADVICE::Excluded}, {1, "F38", OFFSET_ADVICE::Excluded},
        {1, "M05", OFFSET_ADVICE::ReadOnly}, {1, "M03", OFFSET_ADVICE::ReadOnly}, {4, "M05", OFFSET_ADVICE::ReadOnly},
        {1, "H35", OFFSET_ADVICE::ReadOnly}, {1, "H17", OFFSET_ADVICE::Excluded}, {5, "U30", OFFSET_ADVICE::Excluded},
        {5, "U25", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CString address(c.address);
        CString error;
        // No row expects WriteOnly, so a call that succeeds without setting the advice fails the
        // comparison.
        OFFSET_ADVICE advice = OFFSET_ADVICE::WriteOnly;
        ASSERT_TRUE(driver->GetAddressAdvice(address, advice, error, c.model)) << error.GetString();
        EXPECT_EQ(advice, c.advice);
    }
}

// The byte form is a group for the table and the low byte of the number. It is produced even for
// addresses that would not validate, so callers must not take two bytes as proof of a valid
// address.
TEST_F(Ossaret, CompressedAddressBytes)
{
    // F300 is far past the table's end and still packs, its number cut to one byte: 300 - 256 =
    // 44. J10 names no table on model 1 and gets group 0 but keeps its 10; the empty address gives
    // two zeros.
    struct Case {
        int model;
        const char* address;
        BYTE group;
        BYTE number;
    } const cases[] = {
        {1, "H12", 4, 12}, {1, "J10", 0, 10}, {5, "b05", 15, 5}, {3, "X08", 14, 8},
        {3, "z64", 13, 64}, {5, "U91", 18, 91}, {1, "F300", 0, 44}, {1, "", 0, 0},
    };
    // No row uses model 2, so a CompressAddress that switched to the row's model and did not
    // switch back would be caught after the loop.
    driver->SetPLCModelIndex(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CByteArray bytes;
        // The leftover byte proves that the array is replaced and not appended to: with appending,
        // the size would be 3.
        bytes.Add(0xEE);
        driver->CompressAddress(c.address, bytes, c.model);
        ASSERT_EQ(bytes.GetSize(), 2);
        EXPECT_EQ(bytes[0], c.group);
        EXPECT_EQ(bytes[1], c.number);
    }
    EXPECT_EQ(driver->GetPLCModelIndex(), 2) << "compressing leaves the current model alone";

    CByteArray bytes;
    // The same address as the H12 row, this time as a ready-made offset in a decimal range of 3 to
    // 39, must encode to the same bytes 4 and 12.
    CKSLocation offset(12, TableOffsetRange{3, 39}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
    CString table("H Table");
    // GetEncodedEDFFromOffset has no model argument, so the current model must be one that has the
    // H table.
    driver->SetPLCModelIndex(1);
    driver->GetEncodedEDFFromOffset(bytes, &offset, &table);
    ASSERT_EQ(bytes.GetSize(), 2);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 12);
}

TEST_F(Ossaret, DeviceAddresses)
{
    // The length is judged before the range: "100" has three characters and is told so, while "32"
    // fits in two and fails on the range 01-31.
    struct Case {
        const char* text;
        bool ok;
        BYTE compressed;
        const char* error;
    } const cases[] = {
        {"31", true, 31, ""},
        {"1", true, 1, ""},
        {"32", false, 0, "The offset specified is out of range, the valid range is 01-31 for the selected table"},
        {"100", false, 0, "The device address specified has too many characters, it should be 2 characters max"},
        {"", false, 0, "The device address specified has too few characters, it should be at least 1 characters"},
        {"a1", false, 0, "The offset specified has a decimal component which is not a valid decimal number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 1), c.ok);
        // Checked for accepted addresses too: their expected error is empty, so success must leave
        // no message behind.
        EXPECT_EQ(error, c.error);
        // Only accepted addresses are compressed; the result is the station number itself in a
        // single byte, so "31" becomes 31.
        if (c.ok) {
            CByteArray bytes;
            driver->CompressDeviceAddress(c.text, bytes, 1);
            ASSERT_EQ(bytes.GetSize(), 1);
            EXPECT_EQ(bytes[0], c.compressed);
        }
    }
    CString text;
    driver->FormatDeviceDefinition(text);
    EXPECT_EQ(text, "Offset components:\r\n2 char decimal with increment 1    \r\n\r\nOffset range:\t01-31\r\n");
}

TEST_F(Ossaret, IncAddressFollowsTheSeries)
{
    // The step is the distance from previous to current: F05 to F07 is 2, so F09 follows, and two
    // equal addresses give step 0. When the tables differ, or the step would leave the range (F40
    // + 10 = F50, past F42), the current address is returned unchanged and the call still
    // succeeds.
    struct Case {
        const char* previous;
        const char* current;
        const char* next;
    } const cases[] = {{"F05", "F07", "F09"}, {"F07", "F07", "F07"}, {"F05", "E07", "E07"}, {"F30", "F40", "F40"}};
    for (const auto& c : cases) {
        CString previous(c.previous);
        CString current(c.current);
        CString next;
        CString error;
        ASSERT_TRUE(driver->IncAddress(next, previous, current, error, 1)) << error.GetString();
        EXPECT_EQ(next, c.next);
    }
}

TEST_F(Ossaret, PropertySheetWithoutDisplayAndAfterCancel)
{
    // With no modal runner set the sheet cannot be shown and 2009 comes back, yet the device
    // properties already hold the five model names.
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 2009u);
    EXPECT_EQ(driver->GetDeviceProperties()->GetModelList().GetSize(), 5) << "the model list is handed over first";

    // The sheet's page changes the model and the engineer cancels: the tables follow anyway.
    CKSSheet::SetModalRunner([this](CKSSheet&) {
        // Writes the model index straight into the properties, as a page would, without
        // SetPLCModelIndex. The driver therefore has to rebuild its tables itself once the sheet
        // closes.
        driver->GetDeviceProperties()->m_nModelIndex = 5;
        // 2 is IDCANCEL, the result of a dialog closed with Cancel.
        return INT_PTR{2};
    });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    // The runner is set on the class and outlives this test, and its lambda holds this fixture's
    // pointer, so it must be cleared before the fixture goes away.
    CKSSheet::SetModalRunner(nullptr);
    // Model 5 is the one model with a b table, so finding it shows that the tables were rebuilt
    // for the new index.
    CString b("b Table");
    EXPECT_TRUE(driver->IsValidTableName(&b));
}

TEST_F(Ossaret, SettingsSurvivePacking)
{
    // Model 4 differs from the starting model 1; with the default, an unpacking that did nothing
    // would pass unnoticed.
    driver->SetPLCModelIndex(4);
    CByteArray bytes;
    ASSERT_TRUE(driver->PackProperties(&bytes));
    CString name("Ossaret.dll");
    DriverPtr other(CProtocolInfo::CreateProtocolInfo(&name));
    ASSERT_TRUE(other->UnPackProperties(&bytes));
    EXPECT_EQ(other->GetPLCModelIndex(), 4);
    EXPECT_EQ(other->GetModelName(), "QDN Inverter");
    // Restoring the index alone is not enough: the tables must be rebuilt for it as well.
    EXPECT_EQ(TableNames(*other), TableNames(*driver));
}

// ---- registration ----------------------------------------------------------

using Registration = RegistryTest;

TEST_F(Registration, WritesExactlyTheProtocolEntriesUnderBothKeys)
{
    // The second round registers over the first and expects the same entries, so running the
    // registration again must neither add keys nor change values.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunRegdriver("Ossaret.dll"), 0);
        CStringArray vantrel;
        ASSERT_TRUE(Registry::ListSubKeys(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Protocols", vantrel));
        ASSERT_EQ(vantrel.GetSize(), 1);
        EXPECT_EQ(vantrel[0], "Ossaret");
        CStringArray opc;
        ASSERT_TRUE(Registry::ListSubKeys(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols", opc));
        ASSERT_EQ(opc.GetSize(), 1);
        EXPECT_EQ(opc[0], "Ossaret Drives");

        // A row with null text describes a number, given in the third field: Enum is 5, the
        // protocol number read back at the end of this test.
        ExpectValues("Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret",
                     {{"DLL", "Ossaret Drives.dll", 0}, {"DLLName", "Ossaret.dll", 0}, {"Name", "Ossaret", 0},
                      {"Enum", nullptr, 5}, {"Type", "Serial", 0}, {"Style", "Master", 0}});
        ExpectValues("Software\\Kestrine Solutions\\Kestrine OPC Server\\Protocols\\Ossaret Drives",
                     {{"DLL", "Ossaret Drives.dll", 0}, {"DLLName", "Ossaret.dll", 0}, {"Help", "", 0},
                      {"Name", "Ossaret Drives", 0}, {"Test", "", 0}, {"Wrapped", nullptr, 1}, {"Enum", nullptr, 5},
                      {"Type", "Serial", 0}, {"Style", "Master", 0}});
    }
    // Closes the circle: the record is read back from the registry and used, in place of a bare
    // file name, to load the driver.
    SProtocolInfo info;
    ASSERT_TRUE(CKSRegAccess::ReadProtocolInfo("Ossaret", info, 0));
    EXPECT_EQ(info.m_dwProtocol, 5u);
    DriverPtr driver(CProtocolInfo::CreateProtocolInfo(info));
    EXPECT_NE(driver, nullptr) << "the registered record loads the driver";
}

TEST_F(Registration, RefusesWhatIsNotADriver)
{
    // The second name points into a folder. It is refused as well, so a name with a path does not
    // register, and neither attempt may leave the protocols key behind.
    EXPECT_NE(RunRegdriver("Missing.dll"), 0);
    EXPECT_NE(RunRegdriver("../drivers/Ossaret.dll"), 0);
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Protocols"));
}

TEST_F(Registration, FailsWhenTheRegistryCannotBeWritten)
{
    // A regular file stands where a parent folder would be needed, so the registry folder below it
    // cannot be created whatever rights the user has.
    const std::string blocker = m_folder + "/a-file";
    std::system(("echo x > '" + blocker + "'").c_str());
    const std::string unwritable[] = {blocker + "/registry", m_folder + "/open"};
    std::system(("mkdir -m 777 '" + m_folder + "/open'").c_str());
    // The second folder exists with mode 777, set explicitly so that the umask does not narrow it;
    // registration must fail there too.
    for (const std::string& folder : unwritable) {
        SCOPED_TRACE(folder);
        setenv("KS_REGISTRY_DIR", folder.c_str(), 1);
        EXPECT_NE(RunRegdriver("Ossaret.dll"), 0);
    }
    // Back on the fixture's own folder the same command succeeds, which shows that the folder
    // caused the failures above. The fixture's value is also in place again for what follows.
    setenv("KS_REGISTRY_DIR", m_folder.c_str(), 1);
    EXPECT_EQ(RunRegdriver("Ossaret.dll"), 0);
}

}  // namespace

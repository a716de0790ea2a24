// The text-file data source driver, loaded by its registered name: registration,
// models and their tables, the case-sensitive address letters, the 259-byte form
// with the data file, and the data file's settings in archives and string lists.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/ScrivelProperties.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace driver_test;


// Checks the text-file driver, loaded by its library name: which tables each model offers, which
// addresses it takes and how its settings travel. The fixture keeps a pointer to the loaded
// driver's file settings; a test sets the name there, or the model on the driver, and reads the
// outcome from packed bytes, error texts or a second driver. A new driver starts on the CSV model,
// which has all the tables, so switching to XML shows whether tables are really taken away.
class Scrivel : public LoadedDriverTest {
protected:
    Scrivel() : LoadedDriverTest("Scrivel.dll") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadedDriverTest::SetUp());
        settings = ProtocolSettingsOf<CScrivelProperties>(*driver);
        // The tests write through this pointer without a check; after a fatal failure in SetUp,
        // gtest does not run the test body.
        ASSERT_NE(settings, nullptr);
    }
    CScrivelProperties* settings = nullptr;
};

// In the order of the driver's own rows. The D table comes first and is the only one of the XML
// model, which is why kCsvTables[0] alone serves as that model's list.
const std::vector<std::string> kCsvTables = {
    "D Table | Data Elements | 0-8191 4 dec | Server Configured | 100",
    "HH:MM | Two fields combined as a time, HH:MM | 0-8190 4 dec | Server Configured | 1",
    "Schedule HH:MM | Schedule HH:MM | 0-8190 4 dec | Packed Bit | 1 | RO",
    "HH:MM:SS | Three fields combined as a time, HH:MM:SS | 0-8189 4 dec | Server Configured | 1",
    "Schedule HH:MM:SS | Bit data, true when HH:MM:SS is now | 0-8189 4 dec | Packed Bit | 1 | RO",
    "X Table | Control Data | 0-0 1 dec | Word | 1",
};

TEST_F(Scrivel, ModelsWarningsAndTables)
{
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"CSV File", "XML File"}));
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "CSV File");
    CDeviceProperties* device = driver->GetDeviceProperties();
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 4);
    // Model indexes count from 1 and this array from 0: the pair (1, 2), CSV to XML, is looked up
    // as expected[0][1] and gives 4.
    const WORD expected[2][2] = {{0, 4}, {0, 4}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(device->GetModelChangeWarning(r, c), expected[r - 1][c - 1]) << r << "," << c;

    EXPECT_EQ(DescribeTables(*driver), kCsvTables);
    // Setting the index through the driver also rebuilds the tables, so no call of TableInfo is
    // needed here.
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(driver->GetModelName(), "XML File");
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{kCsvTables[0]}));
}

TEST_F(Scrivel, ModelIndexZeroFromOldSettingsBuildsTheCsvTables)
{
    CDeviceProperties* device = driver->GetDeviceProperties();
    // A direct write to the field rebuilds nothing, so TableInfo has to be called by hand.
    device->m_nModelIndex = 0;
    driver->TableInfo();
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(DescribeTables(*driver), kCsvTables);
    // One past the last model: the CSV tables built just before must be gone, not kept.
    device->m_nModelIndex = 3;
    driver->TableInfo();
    EXPECT_TRUE(DescribeTables(*driver).empty());
}

// The limits are passed as text because the message pads them to the digits of the table: "0000"
// for four digits, "0" for one.
std::string OutOfRange(const char* first, const char* last)
{
    return std::string("The offset specified is out of range, the valid range is ") + first + "-" + last + " for the selected table";
}

TEST_F(Scrivel, CaseSensitiveAddresses)
{
    // "t8191" and "S8190" are the first offsets past the end of their tables. "D81910" has six
    // characters, where a letter and four digits make five.
    const AddressCase cases[] = {
        {1, "D0100", "D Table", "D0100"},
        {1, "D1", "D Table", "D0001"},
        {1, "t12", "HH:MM", "t0012"},
        {1, "T12", "HH:MM:SS", "T0012"},
        {1, "s5", "Schedule HH:MM", "s0005"},
        {1, "S8189", "Schedule HH:MM:SS", "S8189"},
        {1, "X0", "X Table", "X0"},
        {1, "d12", nullptr, "The table d is not valid on the device CSV File"},
        {1, "x0", nullptr, "The table x is not valid on the device CSV File"},
        {1, "t8191", nullptr, OutOfRange("0000", "8190")},
        {1, "S8190", nullptr, OutOfRange("0000", "8189")},
        {1, "X1", nullptr, OutOfRange("0", "0")},
        {1, "D81910", nullptr, "The external address specified has too many characters, it should be 5 characters max for the table D Table"},
        {1, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
        {2, "D8191", "D Table", "D8191"},
        // A letter of a table the XML model lacks: the base refuses it without a text.
        {2, "t12", nullptr, ""},
        {2, "X0", nullptr, ""},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Scrivel, ATableTheNewModelLacksIsNoLongerFound)
{
    CString table("HH:MM");
    // Has to be asked for while the CSV model is set, since the XML model has no HH:MM table.
    CKSLocation* first = driver->GetFirstValidOffset(&table);
    ASSERT_NE(first, nullptr);
    // Copied so that the check does not depend on what the pointer refers to once the model change
    // has rebuilt the tables.
    CKSLocation offset(*first);
    offset = 12;
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(driver->FindTableDefinition(&table), nullptr);
    // Filled beforehand, so that the empty text at the end proves that the refusal clears it.
    CString address("kept");
    CString error;
    EXPECT_FALSE(driver->GetRemoteAddressFromOffset(address, &offset, &table, error));
    EXPECT_EQ(error, "The table HH:MM is not valid on the device XML File");
    EXPECT_TRUE(address.IsEmpty());
}

TEST_F(Scrivel, FormCarriesTheDataFile)
{
    // The head is the table code and then the offset, low byte first: "D0100" is 100, or 0x64, and
    // "s8190" is 0x1FFE, which gives 0xFE, 0x1F.
    struct Case {
        int model;
        const char* address;
        std::string file;
        std::vector<BYTE> head;  // the first three bytes; empty: left alone
    } const cases[] = {
        {1, "D0100", "plant.csv", {0, 0x64, 0}},
        {1, "t12", "", {1, 12, 0}},
        {1, "s8190", std::string(255, 'a'), {2, 0xFE, 0x1F}},
        {1, "T12", std::string(300, 'b'), {3, 12, 0}},
        {1, "S1", "x", {4, 1, 0}},
        {1, "X0", "y", {5, 0, 0}},
        {2, "D8191", "data.xml", {0, 0xFF, 0x1F}},
        {2, "t12", "z", {}},
        {1, "d12", "z", {}},
        {1, "t8191", "z", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        driver->SetPLCModelIndex(c.model);
        settings->m_strFileName = c.file.c_str();
        CByteArray bytes;
        // With a marker byte in the array, a refusal that leaves it alone can be told from one
        // that empties it.
        bytes.Add(0xEE);
        // Passes the model that the driver is not set to. The driver's own index must decide, so
        // "t12" packs on the CSV model although 2 is passed, and is refused on XML although 1 is
        // passed.
        driver->CompressAddress(c.address, bytes, c.model == 1 ? 2 : 1);
        std::vector<BYTE> all = Bytes(bytes);
        if (c.head.empty()) {
            EXPECT_EQ(all, std::vector<BYTE>{0xEE});
            continue;
        }
        ASSERT_EQ(all.size(), 259u);
        EXPECT_EQ(std::vector<BYTE>(all.begin(), all.begin() + 3), c.head);
        const size_t kept = std::min<size_t>(c.file.size(), 255);
        EXPECT_EQ(std::string(all.begin() + 3, all.begin() + 3 + kept), c.file.substr(0, kept));
        // The zeros fill the rest of the 259 bytes: 256 of them for an empty name, and still one
        // for a name of 255 characters or more.
        EXPECT_EQ(std::vector<BYTE>(all.begin() + 3 + kept, all.end()), std::vector<BYTE>(256 - kept, 0));
    }
}

TEST_F(Scrivel, AdviceAndDeviceAddress)
{
    // The schedule bits are the read-only tables; the times and data elements can be written.
    const AdviceCase cases[] = {
        {1, "D0", OFFSET_ADVICE::Usable},
        {1, "s1", OFFSET_ADVICE::ReadOnly},
        {1, "S1", OFFSET_ADVICE::ReadOnly},
        {1, "T1", OFFSET_ADVICE::Usable},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
    CString error;
    // The form allows device addresses from 0 to 0, so "0" is the one valid value and "1" is
    // already out of range.
    EXPECT_TRUE(driver->ValidateDeviceAddress("0", error, 1));
    EXPECT_FALSE(driver->ValidateDeviceAddress("1", error, 1));
    EXPECT_EQ(error, OutOfRange("0", "0").c_str());
}

TEST_F(Scrivel, DataFileTravelsAheadOfTheDeviceSettings)
{
    settings->m_strFileName = "C:\\Data\\plant.csv";
    // Differs from the 1 that a new driver starts with, so the 2 read back below must come from
    // the archive.
    driver->SetPLCModelIndex(2);

    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    CByteArray alone;
    ASSERT_TRUE(PackObject(settings, &alone));
    CByteArray deviceAlone;
    ASSERT_TRUE(PackObject(driver->GetDeviceProperties(), &deviceAlone));
    std::vector<BYTE> expected = Bytes(alone);
    std::vector<BYTE> device = Bytes(deviceAlone);
    expected.insert(expected.end(), device.begin(), device.end());
    // Comparing the whole archive proves that it holds the two parts back to back, with nothing
    // between or after them.
    EXPECT_EQ(Bytes(packed), expected);

    DriverPtr other = LoadDriver("Scrivel.dll");
    ASSERT_TRUE(other->UnPackProperties(&packed));
    EXPECT_EQ(ProtocolSettingsOf<CScrivelProperties>(*other)->m_strFileName, "C:\\Data\\plant.csv");
    EXPECT_EQ(other->GetPLCModelIndex(), 2);
    // The single table shows that unpacking also rebuilt the tables for model 2; before it, the
    // new driver had the CSV ones.
    EXPECT_EQ(TableNames(*other), std::vector<CString>{"D Table"});

    // Cut short, the bytes change neither the model nor the data file.
    CByteArray cut;
    cut.Copy(packed);
    // The cut falls at the end, in the device settings, and leaves the file name in front whole.
    // The name kept below shows that this readable first part is not taken over on its own.
    cut.SetSize(packed.GetSize() - 2);
    DriverPtr third = LoadDriver("Scrivel.dll");
    // Set to something other than the empty name of a new driver, so that a name that was cleared
    // would be noticed.
    ProtocolSettingsOf<CScrivelProperties>(*third)->m_strFileName = "kept.csv";
    EXPECT_FALSE(third->UnPackProperties(&cut));
    EXPECT_EQ(ProtocolSettingsOf<CScrivelProperties>(*third)->m_strFileName, "kept.csv");
    EXPECT_EQ(third->GetPLCModelIndex(), 1);
}

TEST_F(Scrivel, DataFileAsAStringList)
{
    settings->m_strFileName = "line one";
    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), "[CScrivelProperties]");

    DriverPtr other = LoadDriver("Scrivel.dll");
    other->GetDeviceProperties()->m_nModelIndex = 0;
    EXPECT_TRUE(other->UpdateFromStringList(&list));
    EXPECT_EQ(ProtocolSettingsOf<CScrivelProperties>(*other)->m_strFileName, "line one");
    EXPECT_EQ(DescribeTables(*other), kCsvTables) << "the tables are rebuilt";

    // A list headed by another settings class is refused, and the name taken from the earlier list
    // stays.
    CStringList foreign;
    foreign.AddTail("[CMessageProperties]");
    EXPECT_FALSE(other->UpdateFromStringList(&foreign));
    EXPECT_EQ(ProtocolSettingsOf<CScrivelProperties>(*other)->m_strFileName, "line one");
}

TEST_F(Scrivel, HostileAddresses)
{
    // Tried with a letter that both models have and with a lower-case one that only the CSV model
    // has.
    ExpectHostileAddressesRefused(*driver, "D");
    ExpectHostileAddressesRefused(*driver, "t");
}

TEST(ScrivelSheetPages, DataFilePageFollowsTheDevicePage)
{
    DriverPtr driver = ExpectSettingsPageFollowsDevicePage<CScrivelProperties>("Scrivel.dll", RUNTIME_CLASS(CScrivelProperties));
    ASSERT_NE(driver, nullptr);

    // The shared sheet body hands the models to the device settings first.
    CKSSheet::SetModalRunner([](CKSSheet&) { return INT_PTR{1}; });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    CKSSheet::SetModalRunner(nullptr);
    // Two entries, matching the model count in the driver's form.
    EXPECT_EQ(driver->GetDeviceProperties()->GetModelList().GetSize(), 2);
}

using ScrivelRegistration = OtherMakerRegistration;

TEST_F(ScrivelRegistration, SimulationEntry)
{
    ExpectRegistered({"Scrivel.dll", "Scrivel", "Scrivel Protocol.dll", "Scrivel", "Scrivel", 40, "Simulation", "Master", 1});
}

}  // namespace

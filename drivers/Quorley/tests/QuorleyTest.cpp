// The message-text slave driver, loaded by its registered name: registration, the
// message table, the six-byte form with the message settings, and the settings in
// archives, string lists and the sheet.
#include "drivers/common/testing/OtherMakerTestSupport.h"
#include "sheetwork/MessageProperties.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;


// Checks the message driver through a copy loaded by its library name. The fixture loads the
// driver in SetUp and keeps a pointer to that driver's message settings; a test changes a value
// there and looks for it in packed addresses, archives or string lists. Where settings must arrive
// somewhere else, a second or third driver is loaded to receive them. The sheet test stands
// outside the fixture and replaces the modal runner for its own duration.
class Quorley : public LoadedDriverTest {
protected:
    Quorley() : LoadedDriverTest("Quorley.dll") {}
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function; the macro ends this
        // one too, before driver is dereferenced.
        ASSERT_NO_FATAL_FAILURE(LoadedDriverTest::SetUp());
        settings = ProtocolSettingsOf<CMessageProperties>(*driver);
        ASSERT_NE(settings, nullptr);
    }
    CMessageProperties* settings = nullptr;
};

TEST_F(Quorley, SixteenMessages)
{
    // The driver's form names no models, so there are none to list.
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{"M Table | Message Texts | 0-15 2 dec | Server Configured | 1"}));
}

TEST_F(Quorley, ExternalAddressesToTablesAndBack)
{
    // A case with a table name expects the address in its full form last, so "m7" comes back as
    // "M07"; a null table expects a refusal with the last text as its error. "M123" is both too
    // long and past 15, and the length is what gets reported.
    const AddressCase cases[] = {
        {0, "M00", "M Table", "M00"},
        {0, "m7", "M Table", "M07"},
        {0, "M15", "M Table", "M15"},
        {0, "M16", nullptr, "The offset specified is out of range, the valid range is 00-15 for the selected table"},
        {0, "M123", nullptr, "The external address specified has too many characters, it should be 3 characters max for the table M Table"},
        {0, "M", nullptr, "The external address specified has too few characters, it should be at least 2 characters for the table M Table"},
        {0, "X1", nullptr, "The table X is not valid on the device "},
        {0, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Quorley, SixByteFormCarriesTheSettings)
{
    // The two bytes differ, so a wrong byte order would show: 0x34 has to come before 0x12.
    settings->m_dwTextLength = 0x1234;
    settings->m_dwStartCharacter = 2;
    settings->m_dwEndCharacter = 0x103;  // only the low byte travels
    settings->m_dwPadCharacter = 32;
    const CompressCase cases[] = {
        {0, "M15", {0x0F, 0x34, 0x12, 2, 3, 32}},
        {0, "m7", {7, 0x34, 0x12, 2, 3, 32}},  // read in upper case like the conversions
        {0, "X1", {0, 0x34, 0x12, 2, 3, 32}},
        {0, "M99", {99, 0x34, 0x12, 2, 3, 32}},  // not checked
        {0, "", {0, 0x34, 0x12, 2, 3, 32}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 1);
}

TEST_F(Quorley, SettingsTravelAheadOfTheDeviceSettings)
{
    settings->m_dwTextLength = 80;
    settings->m_dwPadCharacter = 0;

    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    CByteArray alone;
    ASSERT_TRUE(PackObject(settings, &alone));
    std::vector<BYTE> head = Bytes(packed);
    // Cut to the length of the message settings packed alone, the archive must equal them, which
    // proves that they come first.
    head.resize(static_cast<size_t>(alone.GetSize()));
    EXPECT_EQ(head, Bytes(alone));

    DriverPtr other = LoadDriver("Quorley.dll");
    ASSERT_TRUE(other->UnPackProperties(&packed));
    EXPECT_EQ(ProtocolSettingsOf<CMessageProperties>(*other)->m_dwTextLength, 80u);
    EXPECT_EQ(ProtocolSettingsOf<CMessageProperties>(*other)->m_dwPadCharacter, 0u);

    CByteArray cut;
    cut.Copy(packed);
    // Five bytes are too few to unpack, and the driver must keep its starting length of 40 instead
    // of a partly read one.
    cut.SetSize(5);
    DriverPtr third = LoadDriver("Quorley.dll");
    EXPECT_FALSE(third->UnPackProperties(&cut));
    EXPECT_EQ(ProtocolSettingsOf<CMessageProperties>(*third)->m_dwTextLength, 40u);

    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    EXPECT_EQ(list.GetHead(), "[CMessageProperties]");
    // The third driver still holds 40 here, so the 80 found afterwards can only come from the
    // list.
    EXPECT_TRUE(third->UpdateFromStringList(&list));
    EXPECT_EQ(ProtocolSettingsOf<CMessageProperties>(*third)->m_dwTextLength, 80u);
    // A single name shows that the update did not add the table a second time.
    EXPECT_EQ(TableNames(*third), std::vector<CString>{"M Table"});
}

TEST_F(Quorley, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "M"); }

TEST(QuorleySheetPages, MessagePageFollowsTheDevicePageAndNoModelListIsHandedOver)
{
    DriverPtr driver = ExpectSettingsPageFollowsDevicePage<CMessageProperties>("Quorley.dll", RUNTIME_CLASS(CMessageProperties));
    ASSERT_NE(driver, nullptr);

    // A list of one entry is set beforehand; if it still has one entry at the end, neither run of
    // the sheet has replaced it.
    CStringArray marker;
    marker.Add("kept");
    driver->GetDeviceProperties()->SetModelList(marker);
    CKSSheet::SetModalRunner([](CKSSheet&) { return INT_PTR{1}; });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    // A runner result of 0 is neither OK (1) nor Cancel (2), and the caller must see 2009 for it
    // instead of 0.
    CKSSheet::SetModalRunner([](CKSSheet&) { return INT_PTR{0}; });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 2009u);
    // The runner is static and shared by the sheets of the process, so it is reset before later
    // tests open one.
    CKSSheet::SetModalRunner(nullptr);
    ASSERT_EQ(driver->GetDeviceProperties()->GetModelList().GetSize(), 1);
}

using QuorleyRegistration = OtherMakerRegistration;

TEST_F(QuorleyRegistration, SlaveEntry)
{
    ExpectRegistered({"Quorley.dll", "Quorley Protocol", "Quorley Protocol.dll", "Quorley Protocol", "Quorley Protocol", 30, "Serial",
                      "Slave", 0});
}

}  // namespace

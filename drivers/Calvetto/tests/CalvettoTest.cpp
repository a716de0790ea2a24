// The temperature controller driver loaded by its registered name: registration, no
// models, the command-code table and its two-byte form, device addresses 0 to 95.
#include "drivers/Corran/tests/AddressTestSupport.h"

namespace {

using namespace family_test;

// Exercises the loaded driver from table layout to registration. The fixture supplies a new driver
// to each of its tests, while the shared helpers parse an address, write it back and pack it. The
// registry test has its own fixture, because it inspects the entries written by the registration
// tool.
class Calvetto : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Calvetto.dll");
        // Stops before the body runs if the library did not load, since the tests dereference the
        // pointer at once.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Calvetto, NoModelsAndOneTable)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    EXPECT_TRUE(Warnings(*driver).empty());
    EXPECT_EQ(driver->GetModelName(), "");
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"C Table"}));
    CString name("C Table");
    CTableDefinition* table = driver->FindTableDefinition(&name);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(*table->GetTableDescription(), "Command Communication Table");
    // The span is written by the driver itself, so this also covers the "C" prefix and the
    // two-digit hexadecimal form.
    EXPECT_EQ(TableSpan(*driver, "C Table"), "C01-CA1");
    EXPECT_EQ(table->GetProtocolBaseUnit(), ProtocolBaseUnit::Word);
    EXPECT_EQ(table->GetMaxBlockSize(), 1);
    EXPECT_EQ(table->IsTableReadOnly(), 0);
    // Asking for a model keeps the one table.
    driver->SetPLCModelIndex(3);
    // The index stays 0 because there is no model to select.
    EXPECT_EQ(driver->GetPLCModelIndex(), 0);
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"C Table"}));
}

TEST_F(Calvetto, CommandCodes)
{
    // Each row either returns to a normalised address or fails with an exact text. "C5" is padded
    // to "C05", whereas "C001" is refused for its four characters although its value would be in
    // range.
    struct Case {
        const char* address;
        const char* back;  // null: fails with `error`
        const char* error;
    } const cases[] = {
        {"C01", "C01", ""},
        {"CA1", "CA1", ""},
        {"c1f", "C1F", ""},
        {"C5", "C05", ""},
        {"C00", nullptr, "The offset specified is out of range, the valid range is 01-A1 for the selected table"},
        {"CA2", nullptr, "The offset specified is out of range, the valid range is 01-A1 for the selected table"},
        {"C1G", nullptr, "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
        {"C001", nullptr, "The external address specified has too many characters, it should be 3 characters max for the table C Table"},
        {"D01", nullptr, "The table D is not valid on the device "},
        {"", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ParseResult r = Parse(*driver, 0, c.address);
        // This check must stop the test: the comparison below picks the address or the error text
        // by the expected outcome.
        ASSERT_EQ(r.ok, c.back != nullptr) << r.error;
        EXPECT_EQ(c.back ? r.back : r.error, c.back ? c.back : c.error);
    }
}

TEST_F(Calvetto, PackedAddressBytes)
{
    EXPECT_EQ(Compress(*driver, "CA1", 0), (std::vector<int>{161, 0}));
    // Model 7 does not exist, and the bytes show that the argument has no influence.
    EXPECT_EQ(Compress(*driver, "C01", 7), (std::vector<int>{1, 0}));
    EXPECT_EQ(Compress(*driver, "c1f", 0), (std::vector<int>{0x1F, 0}));
    // An empty address still packs two zero bytes, replacing the marker byte that the helper puts
    // in beforehand.
    EXPECT_EQ(Compress(*driver, "", 0), (std::vector<int>{0, 0}));
}

TEST_F(Calvetto, DeviceAddressesUpTo95)
{
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("95", error, 0)) << error.GetString();
    EXPECT_FALSE(driver->ValidateDeviceAddress("96", error, 0));
    // The limits are printed with two digits, so the lower one appears as "00".
    EXPECT_EQ(error, "The offset specified is out of range, the valid range is 00-95 for the selected table");
    CByteArray bytes;
    driver->CompressDeviceAddress("95", bytes, 0);
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(bytes.GetSize(), 1);
    EXPECT_EQ(bytes[0], 95);
}

class CalvettoRegistration : public RegistryTest {};

TEST_F(CalvettoRegistration, OneSerialEntryUnderEachKey)
{
    // The tool has to run before the checks, which read what it wrote under the two keys.
    ASSERT_EQ(RunRegdriver("Calvetto.dll"), 0);
    ExpectSubKeys(kVantrelProtocols, {"Calvetto"});
    ExpectSubKeys(kOpcProtocols, {"Calvetto"});
    ExpectEntry({"Calvetto", "Calvetto", "ZEL Temperature Controller.dll", "Calvetto.dll", "ZEL Temperature Controller",
                 "ZEL Temperature Controller", 27, "Serial", true});
}

}  // namespace

// The Pellory driver loaded by its registered name: registration, the Tolvane4 and
// Tolvane6 direct-address tables with the network's block sizes, and the byte form.
#include "drivers/Corran/tests/AddressTestSupport.h"

namespace {

using namespace family_test;

// Loads a new driver for each test; the assertion stops a test whose driver did not load before
// its body uses the pointer.
class Pellory : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Pellory.dll");
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Pellory, ModelsAreTolvane4AndTolvane6Only)
{
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Tolvane4");
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Tolvane4", "Tolvane6"}));
    EXPECT_EQ(Warnings(*driver), (std::vector<WORD>{0, 2, 2, 0}));
    EXPECT_EQ(TableNames(*driver).size(), 12u);
    // An index past the last model is taken without an error but leaves no tables, so even an
    // address like %MW0001, well formed for the real models, must fail to validate.
    driver->SetPLCModelIndex(3);
    EXPECT_TRUE(TableNames(*driver).empty()) << "no third model";
    CString error;
    EXPECT_FALSE(driver->ValidateAddress("%MW0001", error, 3));
}

TEST_F(Pellory, BlockSizesOfTheNetwork)
{
    struct Case {
        const char* table;
        ProtocolBaseUnit unit;
        int block;
    } const cases[] = {
        {"%MX Table", ProtocolBaseUnit::PackedBit, 1}, {"%MB Table", ProtocolBaseUnit::Byte, 1400},
        {"%MW Table", ProtocolBaseUnit::Word, 700},    {"%MD Table", ProtocolBaseUnit::DoubleWord, 350},
        {"%QX Table", ProtocolBaseUnit::PackedBit, 1}, {"%QW Table", ProtocolBaseUnit::Word, 700},
        {"%IB Table", ProtocolBaseUnit::Byte, 1400},   {"%ID Table", ProtocolBaseUnit::DoubleWord, 350},
    };
    for (int model : {1, 2}) {
        driver->SetPLCModelIndex(model);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(model) + " " + c.table);
            CString name(c.table);
            EXPECT_EQ(driver->GetMaxBlockSize(&name), c.block);
            EXPECT_EQ(driver->GetProtocolBaseUnit(&name), c.unit);
        }
    }
}

TEST_F(Pellory, AddressesOfBothModels)
{
    // Both models know the same prefixes but not the same ranges, in both directions: %MB8191 fits
    // model 2 and exceeds model 1's limit of 6143, while %QX3.7.63 fits model 1 and exceeds model
    // 2's 1.7.63. Lower case is accepted and returned in upper case.
    struct Case {
        int model;
        const char* address;
        const char* back;  // null: fails with `error`
        const char* error;
    } const cases[] = {
        {2, "%MB8191", "%MB08191", ""},
        {1, "%MB8191", nullptr, "The offset specified is out of range, the valid range is 00000-06143 for the selected table"},
        {1, "%QX3.7.63", "%QX3.7.63", ""},
        {2, "%QX3.7.63", nullptr, "The offset specified is out of range, the valid range is 0.0.00-1.7.63 for the selected table"},
        {2, "%iw1.7.03", "%IW1.7.03", ""},
        {1, "%XW0001", nullptr, "The table %XW is not valid on the device Tolvane4"},
        {2, "%M", nullptr, "The external address is too short, at least 3 characters are needed to determin the table type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ParseResult r = Parse(*driver, c.model, c.address);
        ASSERT_EQ(r.ok, c.back != nullptr) << r.error;
        // One comparison serves both outcomes: the formatted address when one is expected,
        // otherwise the error message.
        EXPECT_EQ(c.back ? r.back : r.error, c.back ? c.back : c.error);
    }
}

TEST_F(Pellory, PackedAddressBytes)
{
    // The two leading bytes differ by area and unit: 1, 0 for %QX and 0, 1 for %MB. A dotted
    // address then gives one byte per part, 1, 2, 63.
    EXPECT_EQ(Compress(*driver, "%QX1.2.63", 1), (std::vector<int>{1, 0, 1, 2, 63}));
    // A plain number takes four bytes, low byte first: 8191 is 0x1FFF, so 0xFF, 0x1F, 0, 0.
    EXPECT_EQ(Compress(*driver, "%MB8191", 2), (std::vector<int>{0, 1, 0xFF, 0x1F, 0, 0}));
    // Text that is no direct address gets no packed form; the single byte 0xEE is expected.
    EXPECT_EQ(Compress(*driver, "D0063", 2), (std::vector<int>{0xEE}));
}

TEST_F(Pellory, DeviceAddressesUpTo99)
{
    CString error;
    EXPECT_TRUE(driver->ValidateDeviceAddress("99", error, 1)) << error.GetString();
    // "100" is turned down for its three characters before its value is compared with the range 0
    // to 99.
    EXPECT_FALSE(driver->ValidateDeviceAddress("100", error, 1));
    EXPECT_EQ(error, "The device address specified has too many characters, it should be 2 characters max");
}

class PelloryRegistration : public RegistryTest {};

TEST_F(PelloryRegistration, OneNetworkEntryUnderEachKey)
{
    ASSERT_EQ(RunRegdriver("Pellory.dll"), 0);
    ExpectSubKeys(kVantrelProtocols, {"Pellory"});
    ExpectSubKeys(kOpcProtocols, {"Pellory"});
    // The same name, Pellory, is expected under both keys, so one entry describes the two.
    ExpectEntry({"Pellory", "Pellory", "Pellory Protocol.dll", "Pellory.dll", "Pellory", "Pellory", 32, "Network", true});
}

}  // namespace

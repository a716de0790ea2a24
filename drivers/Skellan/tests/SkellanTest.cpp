// The Quarnet TCP driver loaded by its registered name: registration (no Test value),
// the plain and Harlo layouts, prefixes of two to four characters, and the four-byte
// form with the Harlo tables' fixed offsets.
#include "drivers/Corran/tests/AddressTestSupport.h"

namespace {

using namespace family_test;

// Drives the loaded driver through its public interface: model and table lists, parsing an address
// and writing it back, packing into bytes, and the device address range. Each case table is walked
// by a loop that selects the case's model first, because the valid tables and prefixes depend on
// it. The expected texts are compared in full, so a change to the driver's messages or number
// padding shows up here. The last fixture loads no driver itself and checks what registration
// leaves behind.
const char kTooShort[] = "The external address is too short, at least 2 characters are needed to determin the table type";

// Googletest builds a new fixture for each test, so every test loads the driver again and a model
// selected in one test does not carry over to the next.
class Skellan : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Skellan.dll");
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the driver
        // without a null check.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Skellan, ModelsAndTheirTables)
{
    // Model indexes start at 1, and a newly loaded driver stands on the first model without any
    // selection.
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Standard Modicon");
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Standard Modicon", "Harlo"}));
    // Two models give a 2 x 2 matrix stored flat; entries 0 and 3 are the diagonal, where the
    // model stays the same, and hold 0.
    EXPECT_EQ(Warnings(*driver), (std::vector<WORD>{0, 8, 8, 0}));
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"Coils", "Inputs", "Holding registers", "Input registers"}));
    driver->SetPLCModelIndex(2);
    // After the switch the four plain names must be gone, and the fourteen Harlo names must come
    // in the order of their string ids, 204 to 217.
    EXPECT_EQ(TableNames(*driver),
              (std::vector<CString>{"%I Table", "%IG Table", "%S Table", "%K Table", "%Q Table", "%M Table", "%T Table",
                                        "%QG Table", "%AI Table", "%AIG Table", "%SR Table", "%AQ Table", "%R Table",
                                        "%AQG Table"}));
}

TEST_F(Skellan, TableDefinitions)
{
    struct Case {
        int model;
        const char* table;
        // First and last address as the driver writes them, so the zero padding is checked along
        // with the range: three digits in %AI001 but two in %AIG01.
        const char* span;
        const char* description;
        ProtocolBaseUnit unit;
        int readOnly;
        // Empty for the bit tables; the word tables separate a bit number from the address with a
        // dot.
        const char* delimiter;
    } const cases[] = {
        {1, "Coils", "CL00001-CL65535", "Internal digital data", ProtocolBaseUnit::PackedBit, 0, ""},
        {1, "Inputs", "IN00001-IN65535", "Digital inputs", ProtocolBaseUnit::PackedBit, 1, ""},
        {1, "Holding registers", "HR00001-HR65535", "Internal analog data", ProtocolBaseUnit::Word, 0, "."},
        {1, "Input registers", "IR00001-IR65535", "Analog inputs", ProtocolBaseUnit::Word, 1, "."},
        {2, "%I Table", "%I0001-%I2048", "Digital Inputs", ProtocolBaseUnit::PackedBit, 1, ""},
        {2, "%IG Table", "%IG001-%IG256", "Global Digital Inputs", ProtocolBaseUnit::PackedBit, 1, ""},
        {2, "%S Table", "%S001-%S256", "System Bits", ProtocolBaseUnit::PackedBit, 1, ""},
        {2, "%K Table", "%K001-%K256", "Key Bits", ProtocolBaseUnit::PackedBit, 1, ""},
        {2, "%Q Table", "%Q0001-%Q2048", "Digital Outputs", ProtocolBaseUnit::PackedBit, 0, ""},
        {2, "%M Table", "%M0001-%M2048", "Retentive Bits", ProtocolBaseUnit::PackedBit, 0, ""},
        {2, "%T Table", "%T0001-%T2048", "Temporary Bits", ProtocolBaseUnit::PackedBit, 0, ""},
        {2, "%QG Table", "%QG001-%QG256", "Global Digital Outputs", ProtocolBaseUnit::PackedBit, 0, ""},
        {2, "%AI Table", "%AI001-%AI512", "Analog Inputs", ProtocolBaseUnit::Word, 1, "."},
        {2, "%AIG Table", "%AIG01-%AIG32", "Global Analog Inputs", ProtocolBaseUnit::Word, 1, "."},
        {2, "%SR Table", "%SR01-%SR32", "System Registers", ProtocolBaseUnit::Word, 1, "."},
        {2, "%AQ Table", "%AQ001-%AQ512", "Analog Outputs", ProtocolBaseUnit::Word, 0, "."},
        {2, "%R Table", "%R0001-%R9999", "General Purpose Registers", ProtocolBaseUnit::Word, 0, "."},
        {2, "%AQG Table", "%AQG01-%AQG32", "Global Analog Outputs", ProtocolBaseUnit::Word, 0, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Must come before the lookup: "%I Table" is found only while the Harlo model is selected.
        driver->SetPLCModelIndex(c.model);
        CString name(c.table);
        CTableDefinition* table = driver->FindTableDefinition(&name);
        // The lines below dereference the pointer. A null ends the whole test here, so the
        // remaining cases are not run.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(TableSpan(*driver, c.table), c.span);
        EXPECT_EQ(*table->GetTableDescription(), c.description);
        EXPECT_EQ(table->GetProtocolBaseUnit(), c.unit);
        EXPECT_EQ(table->GetMaxBlockSize(), 100);
        EXPECT_EQ(table->IsTableReadOnly(), c.readOnly);
        EXPECT_EQ(*table->GetBitOffsetDelimiter(), c.delimiter);
    }
}

TEST_F(Skellan, AddressesOfBothLayouts)
{
    // Covers short, lower-case, out-of-range and unknown input. "hr10" comes back as HR00010,
    // upper-cased and padded to five digits, while "HR00010.3" exceeds the 7 characters made of a
    // two-letter prefix and five digits. The longer prefix has to win on the Harlo model: "%sr5"
    // belongs to %SR, not to %S. "%AX1" is reported as table %A, since no longer prefix fits.
    struct Case {
        int model;
        const char* address;
        const char* table;  // null: fails with `text`
        const char* text;   // the address written back, or the error
    } const cases[] = {
        {1, "HR00010", "Holding registers", "HR00010"},
        {1, "hr10", "Holding registers", "HR00010"},
        {1, "CL65535", "Coils", "CL65535"},
        {1, "IR00000", nullptr, "The offset specified is out of range, the valid range is 00001-65535 for the selected table"},
        {1, "HR00010.3", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table Holding registers"},
        {1, "%R0001", nullptr, "The table %R is not valid on the device Standard Modicon"},
        {1, "H", nullptr, kTooShort},
        {2, "%IG256", "%IG Table", "%IG256"},
        {2, "%IG257", nullptr, "The offset specified is out of range, the valid range is 001-256 for the selected table"},
        {2, "%I2048", "%I Table", "%I2048"},
        {2, "%sr5", "%SR Table", "%SR05"},
        {2, "%S5", "%S Table", "%S005"},
        {2, "%AQG5", "%AQG Table", "%AQG05"},
        {2, "%AIG32", "%AIG Table", "%AIG32"},
        {2, "%AI512", "%AI Table", "%AI512"},
        {2, "%R9999", "%R Table", "%R9999"},
        {2, "%AX1", nullptr, "The table %A is not valid on the device Harlo"},
        {2, "%A", nullptr, kTooShort},
        {2, "%", nullptr, kTooShort},
        {2, "HR00010", nullptr, "The table HR is not valid on the device Harlo"},
        {2, "%Z1", nullptr, "The table %Z is not valid on the device Harlo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
        ParseResult r = Parse(*driver, c.model, c.address);
        // Stops on a mismatch between expected and actual success, because the branches below read
        // different fields of the result; the driver's error is printed to show why.
        ASSERT_EQ(r.ok, c.table != nullptr) << r.error;
        if (r.ok) {
            EXPECT_EQ(r.table, c.table);
            EXPECT_EQ(r.back, c.text);
        } else {
            EXPECT_EQ(r.error, c.text);
        }
    }
}

TEST_F(Skellan, PackedAddressBytes)
{
    // Bytes are area code, number low, number high, 0. Each Harlo table adds a fixed offset to its
    // number: %AQG5 gives 117 + 23 * 256 = 6005, which is 6000 + 5, and %R9999 gives 31 + 78 * 256
    // = 19999, which is 10000 + 9999. The plain model does not check the address, so XX00007 still
    // packs as code 0 and number 7. A lone 0xEE is expected where a Harlo address does not parse
    // and the bytes are left as they were.
    struct Case {
        int model;
        const char* address;
        std::vector<int> bytes;
    } const cases[] = {
        {1, "HR00010", {2, 10, 0, 0}},
        {1, "hr00010", {2, 10, 0, 0}},
        {1, "HR00010.3", {2, 10, 0, 0}},
        {1, "IR65535", {3, 0xFF, 0xFF, 0}},
        {1, "IN00300", {1, 0x2C, 0x01, 0}},
        {1, "XX00007", {0, 7, 0, 0}},
        {2, "%AQG5", {2, 117, 23, 0}},
        {2, "%R9999", {2, 31, 78, 0}},
        {2, "%I1", {1, 1, 0, 0}},
        {2, "%IG256", {1, 0xB8, 0x0C, 0}},
        {2, "%S1", {1, 0xA1, 0x0F, 0}},
        {2, "%K1", {1, 0x89, 0x13, 0}},
        {2, "%Q1", {0, 1, 0, 0}},
        {2, "%M1", {0, 0xB9, 0x0B, 0}},
        {2, "%T1", {0, 0x71, 0x17, 0}},
        {2, "%QG1", {0, 0x29, 0x23, 0}},
        {2, "%AI1", {3, 1, 0, 0}},
        {2, "%AIG1", {3, 0xB9, 0x0B, 0}},
        {2, "%SR1", {3, 0xA1, 0x0F, 0}},
        {2, "%AQ1", {2, 1, 0, 0}},
        {2, "%IG257", {0xEE}},
        {2, "%AX1", {0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Passing the model to Compress is not enough: a Harlo address is parsed on the tables of
        // the currently selected model.
        driver->SetPLCModelIndex(c.model);
        EXPECT_EQ(Compress(*driver, c.address, c.model), c.bytes);
    }
}

TEST_F(Skellan, DeviceAddressesUpTo255)
{
    CString error;
    // 255 is the last address accepted. The refusal below shows that the range starts at 000 and
    // is written with three digits.
    EXPECT_TRUE(driver->ValidateDeviceAddress("255", error, 1)) << error.GetString();
    EXPECT_FALSE(driver->ValidateDeviceAddress("256", error, 2));
    EXPECT_EQ(error, "The offset specified is out of range, the valid range is 000-255 for the selected table");
}

// A fixture of its own, because registration is checked through the registry and needs no loaded
// driver.
class SkellanRegistration : public RegistryTest {};

TEST_F(SkellanRegistration, EntryWithoutTestValue)
{
    // The checks below read the entries this run writes, so a failed run ends the test at once.
    ASSERT_EQ(RunRegdriver("Skellan.dll"), 0);
    ExpectSubKeys(kVantrelProtocols, {"Quarnet TCP"});
    ExpectSubKeys(kOpcProtocols, {"Quarnet TCP"});
    ExpectEntry({"Quarnet TCP", "Quarnet TCP", "Skellan Protocol.dll", "Skellan.dll", "Quarnet TCP", "Quarnet TCP", 49,
                 "Network", false});
}

}  // namespace

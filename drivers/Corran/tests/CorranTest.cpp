// The V-series driver loaded by its registered name: registration, models, the tables
// of each model, address conversions (the two P tables of the V18P3, contacts with
// their closing "0"), byte forms and device addresses.
#include "AddressTestSupport.h"

namespace {

using namespace family_test;

// Checks the driver from outside, through the object its dll name yields. Tests on the Corran
// fixture start with a newly loaded driver on model 1, so a model chosen in one test does not
// carry over to the next. Most checks are rows of a case table run in a loop, with a trace that
// names the row that failed. Addresses go from text to table and raw offset and back to text; a
// refused one must give the same message from parsing and from ValidateAddress. The registration
// fixture at the end goes the other way, from a registry record to a driver.
const char kTwoPTables[] =
    "The ZEL V18P3 has two 'P' tables, P inputs range from 0000-0007, and P outputs range from 0010-0015. "
    "The offset specified is in neither range.";

class Corran : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the tests can use the driver
    // pointer without checking it again.
    void SetUp() override
    {
        driver = LoadDriver("Corran.dll");
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Corran, NewObjectIsOnTheFirstModel)
{
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "ZEL V18P3");
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"ZEL V18P3", "ZEL V52P", "ZEL V96R"}));
    // Nine values for three models form a 3 by 3 matrix. Positions 0, 4 and 8 are a model against
    // itself and hold 0. The matrix is not symmetric: models 2 and 3 have 0 in one direction and 2
    // in the other, so swapping rows and columns would fail here.
    EXPECT_EQ(Warnings(*driver), (std::vector<WORD>{0, 4, 4, 6, 0, 0, 6, 2, 0}));
}

TEST_F(Corran, TableListOfEachModel)
{
    const std::vector<CString> first = {"M Table", "P Inputs Table", "P Outputs Table", "K Table", "L Table", "F Table",
                                            "D Table", "T Table", "T0 Table", "C Table", "C0 Table"};
    // Models 2 and 3 have one P table where model 1 has two, so 10 names against 11. The vectors
    // are compared element by element, which makes the list order part of the check.
    const std::vector<CString> others = {"M Table", "P Table", "K Table", "L Table", "F Table",
                                             "D Table", "T Table", "T0 Table", "C Table", "C0 Table"};
    EXPECT_EQ(TableNames(*driver), first);
    driver->SetPLCModelIndex(2);
    EXPECT_EQ(TableNames(*driver), others);
    driver->SetPLCModelIndex(3);
    EXPECT_EQ(TableNames(*driver), others);
    driver->SetPLCModelIndex(5);
    EXPECT_TRUE(TableNames(*driver).empty()) << "a model the driver does not know has no tables";
}

struct TableCase {
    int model;
    const char* table;
    // First and last address with the table letter, written at full width. For T0 and C0 both ends
    // include the closing 0.
    const char* span;
    ProtocolBaseUnit unit;
    int block;
    int readOnly;
};

// In the relay rows the last digit is a hex bit and the digits before it a decimal word:
// M0000-M015F is 16 words of 16 bits, 256 points. The T0 and C0 rows must keep pace with T and C:
// T0000-T0047 has 48 timers, and Y0000-Y0470 has the same 48 numbers, each followed by 0.
const TableCase kTableCases[] = {
    {1, "M Table", "M0000-M015F", ProtocolBaseUnit::PackedBit, 16, 0},
    {1, "P Inputs Table", "P0000-P0007", ProtocolBaseUnit::PackedBit, 16, 1},
    {1, "P Outputs Table", "P0010-P0015", ProtocolBaseUnit::PackedBit, 16, 0},
    {1, "K Table", "K0000-K007F", ProtocolBaseUnit::PackedBit, 16, 0},
    {1, "L Table", "L0000-L007F", ProtocolBaseUnit::PackedBit, 16, 0},
    {1, "F Table", "F0000-F015F", ProtocolBaseUnit::PackedBit, 16, 1},
    {1, "D Table", "D0000-D0063", ProtocolBaseUnit::Word, 30, 0},
    {1, "T Table", "T0000-T0047", ProtocolBaseUnit::Word, 30, 0},
    {1, "T0 Table", "Y0000-Y0470", ProtocolBaseUnit::PackedBit, 16, 1},
    {1, "C Table", "C0000-C0015", ProtocolBaseUnit::Word, 30, 0},
    {1, "C0 Table", "X0000-X0150", ProtocolBaseUnit::PackedBit, 16, 1},
    {2, "M Table", "M0000-M031F", ProtocolBaseUnit::PackedBit, 16, 0},
    {2, "P Table", "P0000-P002F", ProtocolBaseUnit::PackedBit, 16, 0},
    {2, "K Table", "K0000-K015F", ProtocolBaseUnit::PackedBit, 16, 0},
    {2, "L Table", "L0000-L015F", ProtocolBaseUnit::PackedBit, 16, 0},
    {2, "F Table", "F0000-F015F", ProtocolBaseUnit::PackedBit, 16, 1},
    {2, "D Table", "D0000-D0255", ProtocolBaseUnit::Word, 30, 0},
    {2, "T Table", "T0000-T0127", ProtocolBaseUnit::Word, 30, 0},
    {2, "T0 Table", "Y0000-Y1270", ProtocolBaseUnit::PackedBit, 16, 1},
    {2, "C Table", "C0000-C0127", ProtocolBaseUnit::Word, 30, 0},
    {2, "C0 Table", "X0000-X1270", ProtocolBaseUnit::PackedBit, 16, 1},
    {3, "M Table", "M0000-M031F", ProtocolBaseUnit::PackedBit, 16, 0},
    {3, "P Table", "P0000-P005F", ProtocolBaseUnit::PackedBit, 16, 0},
    {3, "K Table", "K0000-K015F", ProtocolBaseUnit::PackedBit, 16, 0},
    {3, "L Table", "L0000-L015F", ProtocolBaseUnit::PackedBit, 16, 0},
    {3, "F Table", "F0000-F015F", ProtocolBaseUnit::PackedBit, 16, 1},
    {3, "D Table", "D0000-D0255", ProtocolBaseUnit::Word, 30, 0},
    {3, "T Table", "T0000-T0127", ProtocolBaseUnit::Word, 30, 0},
    {3, "T0 Table", "Y0000-Y1270", ProtocolBaseUnit::PackedBit, 16, 1},
    {3, "C Table", "C0000-C0127", ProtocolBaseUnit::Word, 30, 0},
    {3, "C0 Table", "X0000-X1270", ProtocolBaseUnit::PackedBit, 16, 1},
};

TEST_F(Corran, TablesOfEachModel)
{
    for (const TableCase& c : kTableCases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + c.table);
        // The model has to be set before the lookup, because the table names depend on it: "P
        // Table" is found on models 2 and 3, the two split P tables on model 1.
        driver->SetPLCModelIndex(c.model);
        CString name(c.table);
        CTableDefinition* table = driver->FindTableDefinition(&name);
        // The pointer is used below, so a missing table ends the whole test and the rows after it
        // are not run.
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(TableSpan(*driver, c.table), c.span);
        EXPECT_EQ(table->GetProtocolBaseUnit(), c.unit);
        EXPECT_EQ(table->GetMaxBlockSize(), c.block);
        EXPECT_EQ(table->IsTableReadOnly(), c.readOnly);
        EXPECT_EQ(table->IsTableWriteOnly(), 0);
        EXPECT_EQ(*table->GetBitOffsetDelimiter(), "");
    }
}

TEST_F(Corran, DescriptionOfARelayTable)
{
    CString name("P Inputs Table");
    CString text;
    driver->FormatTableDefinition(&name, text);
    // The text is compared whole, so the blanks after the first "increment 1", the tabs and the
    // closing empty lines all count. The range stands here without the table letter, unlike the
    // spans above.
    EXPECT_EQ(text,
              "Inputs\r\n\r\nOffset components:\r\n3 char decimal with increment 1    \r\n1 char hex with increment 1\r\n\r\n"
              "Offset range:\t0000-0007\r\nTable base unit:\tPacked Bit\r\nMax block size:\t16\r\n\r\n"
              "The whole table is read only\r\n\r\n");
}

struct AddressCase {
    int model;
    const char* address;
    const char* table;  // null: the address fails with `text`
    // -1 leaves the raw offset unchecked. Rows that fail carry 0, which is not read.
    int raw;
    const char* text;   // the address written back, or the error
};

// A relay's raw offset is word times 16 plus bit: P0016 on model 2 is 1 * 16 + 6 = 22, and M015F
// is 15 * 16 + 15 = 255. On model 1 the same P0016 lies past the outputs, and P0009 falls in the
// gap between the two ranges. A contact drops its closing 0 before it is counted, so Y0470 is 47
// and X10 is 1. Short or lower-case input comes back padded and in capitals, as m15f becomes
// M015F, but each table has a least length: T47 passes and T7 does not.
const AddressCase kAddressCases[] = {
    {1, "P0007", "P Inputs Table", 7, "P0007"},
    {1, "P0012", "P Outputs Table", -1, "P0012"},
    {1, "P10", "P Outputs Table", -1, "P0010"},
    {1, "P0009", nullptr, 0, kTwoPTables},
    {1, "P0016", nullptr, 0, kTwoPTables},
    {1, "P001F", nullptr, 0, kTwoPTables},
    {2, "P0016", "P Table", 22, "P0016"},
    {1, "M015F", "M Table", 255, "M015F"},
    {1, "m15f", "M Table", 255, "M015F"},
    {1, "M0160", nullptr, 0, "The offset specified is out of range, the valid range is 0000-015F for the selected table"},
    {1, "D0063", "D Table", 63, "D0063"},
    {1, "D0064", nullptr, 0, "The offset specified is out of range, the valid range is 0000-0063 for the selected table"},
    {2, "D0255", "D Table", 255, "D0255"},
    {1, "D00063", nullptr, 0, "The external address specified has too many characters, it should be 5 characters max for the table D Table"},
    {1, "T47", "T Table", 47, "T0047"},
    {1, "T7", nullptr, 0, "The external address specified has too few characters, it should be at least 3 characters for the table T Table"},
    {1, "Y0470", "T0 Table", 47, "Y0470"},
    {1, "y0470", "T0 Table", 47, "Y0470"},
    {1, "Y470", "T0 Table", 47, "Y0470"},
    {1, "Y70", nullptr, 0, "The external address specified has too few characters, it should be at least 4 characters for the table T0 Table"},
    {1, "Y0480", nullptr, 0, "The offset specified is out of range, the valid range is 000-047 for the selected table"},
    {1, "X0120", "C0 Table", 12, "X0120"},
    {1, "X10", "C0 Table", 1, "X0010"},
    // The panel reads the last character of a contact address as its bit: anything
    // but "0" would name another point than the one checked here.
    {1, "X0121", nullptr, 0, "The offset specified is missing a delimiter 0"},
    {1, "Q0001", nullptr, 0, "The table Q is not valid on the device ZEL V18P3"},
    {3, "Q0001", nullptr, 0, "The table Q is not valid on the device ZEL V96R"},
    {1, "", nullptr, 0, "The external address is too short, at least 1 characters are needed to determin the table type"},
    {1, "K00G0", nullptr, 0, "The offset specified has a decimal component which is not a valid decimal number"},
};

TEST_F(Corran, ExternalAddressesAndBack)
{
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(std::to_string(c.model) + " '" + c.address + "'");
        ParseResult r = Parse(*driver, c.model, c.address);
        // Whether a row should succeed is read from its table pointer. A mismatch stops the test
        // here, before a null table name could be compared further down.
        ASSERT_EQ(r.ok, c.table != nullptr) << r.error;
        if (!r.ok) {
            EXPECT_EQ(r.error, c.text);
            CString error;
            // The validating call takes the model as an argument and must refuse with the same
            // words as the parser, so both are held to one expected text.
            EXPECT_FALSE(driver->ValidateAddress(c.address, error, c.model));
            EXPECT_EQ(error, c.text);
            continue;
        }
        EXPECT_EQ(r.table, c.table);
        if (c.raw >= 0) {
            EXPECT_EQ(r.raw, c.raw);
        }
        EXPECT_EQ(r.back, c.text);
    }
}

TEST_F(Corran, PackedAddressBytes)
{
    // The first byte is the table's code. Relay addresses follow with the word, a 0 and the bit,
    // so P0012 is 1, 1, 0, 2. D, T and C numbers take two bytes, low byte first: 4999 is 0x1387
    // and gives 0x87, 0x13. An address with no known table gives the single byte 0xEE.
    struct Case {
        const char* address;
        std::vector<int> bytes;
    } const cases[] = {
        {"M015F", {0, 15, 0, 15}},   {"m015f", {0, 15, 0, 15}}, {"P0012", {1, 1, 0, 2}},  {"K007F", {2, 7, 0, 15}},
        {"L0150", {3, 15, 0, 0}},    {"F0003", {4, 0, 0, 3}},   {"X0120", {5, 12, 0, 0}}, {"Y2550", {6, 255, 0, 0}},
        {"D0063", {7, 63, 0}},       {"D4999", {7, 0x87, 0x13}}, {"T0047", {8, 47, 0}},    {"C0127", {9, 127, 0}},
        {"Q0001", {0xEE}},           {"", {0xEE}},
    };
    // Both models must give identical bytes, even for numbers past the end of a table: D4999 is
    // packed although D stops at 0063 on model 1 and 0255 on model 3.
    for (int model : {1, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.address) + " on model " + std::to_string(model));
            EXPECT_EQ(Compress(*driver, c.address, model), c.bytes);
        }
    }
    EXPECT_EQ(driver->GetPLCModelIndex(), 1) << "packing leaves the model alone";
}

TEST_F(Corran, NextAddressCarriesIntoTheWordNumber)
{
    // In the first three rows the two inputs are one point apart and the result is one point
    // further. After bit F the word goes up and the bit returns to 0, so M000F leads to M0010. For
    // contacts the number before the closing 0 advances. D0063 is the last word on model 1, so the
    // result stays there and the call still succeeds.
    struct Case {
        const char* previous;
        const char* current;
        const char* next;
    } const cases[] = {{"M0001", "M0002", "M0003"}, {"M000E", "M000F", "M0010"}, {"Y0010", "Y0020", "Y0030"},
                       {"D0061", "D0063", "D0063"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        CString previous(c.previous);
        CString current(c.current);
        CString next;
        CString error;
        ASSERT_TRUE(driver->IncAddress(next, previous, current, error, 1)) << error.GetString();
        EXPECT_EQ(next, c.next);
    }
}

TEST_F(Corran, DeviceAddressesAreTwoHexDigits)
{
    struct Case {
        const char* text;
        const char* error;  // empty when valid
        // The value of the packed byte, 1 * 16 + 10 = 26 for "1A". It is not read for rows with an
        // error.
        int packed;
    } const cases[] = {
        {"FF", "", 255},
        {"0", "", 0},
        {"1A", "", 26},
        {"100", "The device address specified has too many characters, it should be 2 characters max", 0},
        {"G1", "The offset specified has a hexadecimal component which is not a valid hexadecimal number", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        // An empty expected text means the address is valid. The next check then also requires
        // that a successful call leaves the error text empty.
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 2), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        if (*c.error)
            continue;
        CByteArray bytes;
        driver->CompressDeviceAddress(c.text, bytes, 2);
        // The array began empty, so exactly one byte must have been added; the size is asserted
        // before that byte is read.
        ASSERT_EQ(bytes.GetSize(), 1);
        EXPECT_EQ(bytes[0], c.packed);
    }
}

TEST_F(Corran, SettingsSurvivePacking)
{
    // Model 3 differs from the model a new driver starts on, so the second driver can only have it
    // from the packed bytes.
    driver->SetPLCModelIndex(3);
    CByteArray bytes;
    ASSERT_TRUE(driver->PackProperties(&bytes));
    DriverPtr other = LoadDriver("Corran.dll");
    ASSERT_TRUE(other->UnPackProperties(&bytes));
    EXPECT_EQ(other->GetModelName(), "ZEL V96R");
    // The tables must follow the restored model as well: P ends at 002F on model 2, and model 1
    // has no table of this name.
    EXPECT_EQ(TableSpan(*other, "P Table"), "P0000-P005F");
}

class CorranRegistration : public RegistryTest {};

TEST_F(CorranRegistration, WritesOneEntryUnderEachKey)
{
    // The second round repeats the registration over the first one's entries and must find the
    // same single entry under each key, not a duplicate.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunRegdriver("Corran.dll"), 0);
        ExpectSubKeys(kVantrelProtocols, {"ZEL V18P3, V52P, V96R"});
        ExpectSubKeys(kOpcProtocols, {"ZEL V18P3, V52P, V96R"});
        ExpectEntry({"ZEL V18P3, V52P, V96R", "ZEL V18P3, V52P, V96R", "V18P3 and V52P.dll", "Corran.dll",
                     "ZEL V18P3, V52P, V96R", "ZEL V18P3, V52P, V96R", 2, "Serial", true});
    }
    // The record is read back and handed to the factory, which ties the written values to a driver
    // that really loads.
    SProtocolInfo info;
    ASSERT_TRUE(CKSRegAccess::ReadProtocolInfo("ZEL V18P3, V52P, V96R", info, 0));
    DriverPtr loaded(CProtocolInfo::CreateProtocolInfo(info));
    EXPECT_NE(loaded, nullptr) << "the registered record loads the driver";
}

}  // namespace

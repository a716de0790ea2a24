// The Quarnet serial driver, loaded by its registered name as the suite loads it:
// registration, models, tables, address syntax, byte forms and the data-logging
// settings that travel with the device settings.
#include "drivers/common/testing/DriverTestSupport.h"
#include "sheetwork/GeneralProperties.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace driver_test;

// The data-logging settings, reached the way the editors reach them.
CHarloLogProperties* LogOf(CProtocolInfo& driver)
{
    // The logging settings are expected second, behind the device settings. A list of another
    // length, or a second entry of another class, gives null.
    CPropertiesArray properties;
    driver.AddProperties(properties);
    return properties.GetSize() == 2 ? dynamic_cast<CHarloLogProperties*>(properties[1]) : nullptr;
}

// Each test runs on its own driver, so a model selected or a setting written in one test does not
// reach the next.
class Bremnet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // driver without checking it for null.
        driver = LoadDriver("Bremnet.dll");
        ASSERT_NE(driver, nullptr);
    }
    CHarloLogProperties* LogProperties() { return LogOf(*driver); }
    DriverPtr driver;
};

TEST_F(Bremnet, ModelsAndTheFirstOne)
{
    // Model numbers count from 1, and a newly loaded driver stands on the first model.
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Standard Modicon");
    // The position in this list gives the model number used throughout the tests: "Harlo With Data
    // Logging" is third, so it is model 3.
    std::vector<CString> expected = {"Standard Modicon",   "Harlo",
                                     "Harlo With Data Logging", "Quillon",
                                     "Mosvane",            "Tesk HMI",
                                     "Kelvo I/O, KXB-D61", "Kelvo I/O, KXB-D63",
                                     "Kelvo I/O, KXB-D65", "Kelvo I/O, KXB-R67",
                                     "Kelvo I/O, KXB-T69", "Kelvo I/O, KXB-T71"};
    EXPECT_EQ(ModelNames(*driver), expected);
}

const std::vector<std::string> kHarloTables = {
    "%I Table | Digital Inputs | 1-2048 4 dec | Packed Bit | 100 | RO",
    "%IG Table | Global Digital Inputs | 1-256 3 dec | Packed Bit | 100 | RO",
    "%S Table | System Bits | 1-256 3 dec | Packed Bit | 100 | RO",
    "%K Table | Key Bits | 1-256 3 dec | Packed Bit | 100 | RO",
    "%Q Table | Digital Outputs | 1-2048 4 dec | Packed Bit | 100",
    "%M Table | Retentive Bits | 1-2048 4 dec | Packed Bit | 100",
    "%T Table | Temporary Bits | 1-2048 4 dec | Packed Bit | 100",
    "%QG Table | Global Digital Outputs | 1-256 3 dec | Packed Bit | 100",
    "%AI Table | Analog Inputs | 1-512 3 dec | Word | 100 | RO | bit '.'",
    "%AIG Table | Global Analog Inputs | 1-32 2 dec | Word | 100 | RO | bit '.'",
    "%SR Table | System Registers | 1-32 2 dec | Word | 100 | RO | bit '.'",
    "%AQ Table | Analog Outputs | 1-512 3 dec | Word | 100 | bit '.'",
    "%R Table | General Purpose Registers | 1-9999 4 dec | Word | 100 | bit '.'",
    "%AQG Table | Global Analog Outputs | 1-32 2 dec | Word | 100 | bit '.'",
};

std::vector<std::string> WithLoggedRegisters()
{
    std::vector<std::string> tables = kHarloTables;
    // Index 13 is where %AQG stands in the plain list, so %RL lands between %R and %AQG. A table
    // added or removed ahead of that place in kHarloTables moves the index too.
    tables.insert(tables.begin() + 13, "%RL Table | Data Logged General Purpose Registers | 1-9999 4 dec | Word | 1 | bit '.'");
    return tables;
}

// The lists are compared whole and in order, so a missing, extra or swapped table fails the model.
TEST_F(Bremnet, TablesOfEachModel)
{
    // The I/O blocks count their points from 0, so sixteen points end at 15 and thirty-two at 31.
    // Four rows serve the six block models, which differ only in which of the rows they have.
    const std::string in15 = "%I Table | Digital Inputs | 0-15 2 dec | Packed Bit | 16 | RO";
    const std::string in31 = "%I Table | Digital Inputs | 0-31 2 dec | Packed Bit | 32 | RO";
    const std::string out15 = "%Q Table | Digital Outputs | 0-15 2 dec | Packed Bit | 16";
    const std::string out31 = "%Q Table | Digital Outputs | 0-31 2 dec | Packed Bit | 32";
    struct Case {
        int model;
        std::vector<std::string> tables;
    } const cases[] = {
        {1,
         {"Coils | Internal digital data | 1-65535 5 dec | Packed Bit | 100",
          "Inputs | Digital inputs | 1-65535 5 dec | Packed Bit | 100 | RO",
          "Holding registers | Internal analog data | 1-65535 5 dec | Word | 100 | bit '.'",
          "Input registers | Analog inputs | 1-65535 5 dec | Word | 100 | RO | bit '.'"}},
        {2, kHarloTables},
        {3, WithLoggedRegisters()},
        {4,
         {"T Table | Timers | 1-15 1 hex | Packed Bit | 15",
          "C Table | Counters | 1-15 1 hex | Packed Bit | 15",
          "R Table | Real Time Clock | 1-15 1 hex | Packed Bit | 15",
          "G Table | Analogs | 1-15 1 hex | Packed Bit | 15",
          "I Table | Inputs | 1-12 1 hex | Packed Bit | 12 | RO",
          "Q Table | Outputs | 1-8 1 hex | Packed Bit | 8",
          "M Table | M Coil | 1-15 1 hex | Packed Bit | 15",
          "N Table | Node Coil | 1-15 1 hex | Packed Bit | 15",
          "X Table | Expansion Module Input | 1-12 1 hex | Packed Bit | 12 | RO",
          "Y Table | Expansion Module Output | 1-12 1 hex | Packed Bit | 12",
          "RTC Table | Real Time Clock Function Block Status | 1-7 1 hex | Byte | 1",
          "A Table | Analog Function Block Status | 1-8 1 hex | Word | 8 | RO",
          "AP Table | Analog Function Block Preset Values | 1-15 1 hex | Word | 15",
          "TFB Table | Timer Function Block Status | 1-15 1 hex | Word | 15 | RO",
          "TFBP Table | Timer Function Block Preset Values | 1-15 1 hex | Word | 15",
          "CFB Table | Counter Function Block Status | 1-15 1 hex | Double Word | 1 | RO",
          "CFBP Table | Counter Function Block Preset Values | 1-15 1 hex | Double Word | 1",
          "PWM Table | Pulse Width Modulation Function Block Read/Preset Write | 1-16 2 hex | Word | 1",
          "RUN Table | Run/Stop Control | 1-1 1 hex | Packed Bit | 1"}},
        {5,
         {"S Table | Command Data | 0-8 2 dec | Word | 9 | bit '.'",
          "M Table | Monitor Data | 0-16 2 dec | Word | 17 | RO | bit '.'"}},
        {6,
         {"B Table | Digital Data | 1-800 3 dec | Packed Bit | 100",
          "R Table | Analogue Data | 1-500 3 dec | Word | 100 | bit '.'"}},
        {7, {in15, out15}},
        {8, {in15}},
        {9, {in31}},
        {10, {out15}},
        {11, {out15}},
        {12, {out31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // One driver goes through the models in turn, so the comparison also shows that a model's
        // tables replace those of the model before it instead of being added to them.
        driver->SetPLCModelIndex(c.model);
        EXPECT_EQ(DescribeTables(*driver), c.tables);
    }
}

// The matrix is not symmetric, so the order of the two models matters: the pair (8, 9) expects 0
// while (9, 8) expects 4, and (10, 12) expects 0 while (12, 10) expects 4.
TEST_F(Bremnet, ModelChangeWarningMatrix)
{
    const WORD expected[12][12] = {
        {0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {8, 0, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 4, 0, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 0, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 8, 8, 8, 0, 8, 8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 0, 8, 8, 8, 8, 8, 8},
        {8, 8, 8, 8, 8, 8, 0, 4, 4, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 4, 0, 0, 8, 8, 8},
        {8, 8, 8, 8, 8, 8, 4, 4, 0, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0},
        {8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0}, {8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4, 0},
    };
    CDeviceProperties* device = driver->GetDeviceProperties();
    // One entry for each ordered pair of the twelve models, a model paired with itself included:
    // 12 x 12 = 144.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 144);
    // The array counts from 0 and the models from 1, hence the added 1 in the call and in the
    // failure text.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(device->GetModelChangeWarning(r + 1, c + 1), expected[r][c]) << r + 1 << "," << c + 1;
}

// The message is compared letter for letter, so this text has to follow the driver's own wording
// exactly.
const char kTooShort[] = "The external address is too short, at least %d characters are needed to determin the table type";

// The number is the minimum the driver reports for the model: the cases expect 1 on model 4, which
// has one-letter prefixes, and 2 on models 1 and 2.
std::string TooShort(int n)
{
    CString text;
    text.Format(kTooShort, n);
    return text.GetString();
}

// Covers both directions: an address is resolved to its table and then written back in full form,
// in capitals and padded to the table's digit count. So CL1 comes back as CL00001, and PWM1 as
// PWM01.
TEST_F(Bremnet, ExternalAddressesToTablesAndBack)
{
    // With a table name, the last field is the full form of the address; with a null table the
    // address is refused and the last field is the error. Model 2 has no %RL table, so %RL0001 is
    // read as %R there: seven characters against a limit of six, two for the prefix and four
    // digits. Offsets on model 4 are hexadecimal, so PWM10 is the sixteenth and last.
    const AddressCase cases[] = {
        {1, "HR00001", "Holding registers", "HR00001"},
        {1, "hr00010", "Holding registers", "HR00010"},
        {1, "CL1", "Coils", "CL00001"},
        {1, "IN65535", "Inputs", "IN65535"},
        {1, "IR00002", "Input registers", "IR00002"},
        {1, "HR000010", nullptr, "The external address specified has too many characters, it should be 7 characters max for the table Holding registers"},
        {1, "HR", nullptr, "The external address specified has too few characters, it should be at least 3 characters for the table Holding registers"},
        {1, "XX00001", nullptr, "The table XX is not valid on the device Standard Modicon"},
        {1, "H", nullptr, TooShort(2)},
        {1, "", nullptr, TooShort(2)},
        {1, "CL00000", nullptr, "The offset specified is out of range, the valid range is 00001-65535 for the selected table"},
        {2, "%IG001", "%IG Table", "%IG001"},
        {2, "%I0001", "%I Table", "%I0001"},
        {2, "%SR02", "%SR Table", "%SR02"},
        {2, "%S001", "%S Table", "%S001"},
        {2, "%QG256", "%QG Table", "%QG256"},
        {2, "%q0001", "%Q Table", "%Q0001"},
        {2, "%AI512", "%AI Table", "%AI512"},
        {2, "%AIG32", "%AIG Table", "%AIG32"},
        {2, "%AQ001", "%AQ Table", "%AQ001"},
        {2, "%AQG01", "%AQG Table", "%AQG01"},
        {2, "%R9999", "%R Table", "%R9999"},
        {2, "%RL0001", nullptr, "The external address specified has too many characters, it should be 6 characters max for the table %R Table"},
        {3, "%RL0001", "%RL Table", "%RL0001"},
        {2, "%A", nullptr, TooShort(2)},
        {2, "%AX01", nullptr, "The table %A is not valid on the device Harlo"},
        {2, "%X0001", nullptr, "The table %X is not valid on the device Harlo"},
        {2, "%", nullptr, TooShort(2)},
        {4, "TFB1", "TFB Table", "TFB1"},
        {4, "TFBP1", "TFBP Table", "TFBP1"},
        {4, "T1", "T Table", "T1"},
        {4, "tf", "T Table", "TF"},
        {4, "CFBPa", "CFBP Table", "CFBPA"},
        {4, "RTC7", "RTC Table", "RTC7"},
        {4, "RUN1", "RUN Table", "RUN1"},
        {4, "AP3", "AP Table", "AP3"},
        {4, "A8", "A Table", "A8"},
        {4, "PWM10", "PWM Table", "PWM10"},
        {4, "PWM1", "PWM Table", "PWM01"},
        {4, "P1", nullptr, TooShort(1)},
        {4, "P", nullptr, TooShort(1)},
        {4, "PXX1", nullptr, "The table P is not valid on the device Quillon"},
        {4, "H1", nullptr, "The table H is not valid on the device Quillon"},
        {4, "Q9", nullptr, "The offset specified is out of range, the valid range is 1-8 for the selected table"},
        {4, "", nullptr, TooShort(1)},
        {5, "S00", "S Table", "S00"},
        {5, "M16", "M Table", "M16"},
        {5, "S09", nullptr, "The offset specified is out of range, the valid range is 00-08 for the selected table"},
        {6, "B001", "B Table", "B001"},
        {6, "R500", "R Table", "R500"},
        {7, "%I00", "%I Table", "%I00"},
        {7, "%Q15", "%Q Table", "%Q15"},
        {7, "%I17", nullptr, "The offset specified is out of range, the valid range is 00-15 for the selected table"},
        {8, "%Q00", nullptr, "The table %Q is not valid on the device Kelvo I/O, KXB-D63"},
        {8, "%X00", nullptr, "The table %X is not valid on the device Kelvo I/O, KXB-D63"},
        {9, "%I31", "%I Table", "%I31"},
        {9, "%Q01", nullptr, "The table %Q is not valid on the device Kelvo I/O, KXB-D65"},
        {10, "%I01", nullptr, "The table %I is not valid on the device Kelvo I/O, KXB-R67"},
        {12, "%Q31", "%Q Table", "%Q31"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Bremnet, OffsetAdvice)
{
    // The advice follows the read-only mark of the table. TFB1 and TFBP1 share three letters but
    // belong to a read-only and a writable table, so the longer prefix has to be recognised for
    // the right answer.
    const AdviceCase cases[] = {
        {1, "CL00001", OFFSET_ADVICE::Usable}, {1, "IN00001", OFFSET_ADVICE::ReadOnly}, {2, "%AI001", OFFSET_ADVICE::ReadOnly},
        {4, "TFB1", OFFSET_ADVICE::ReadOnly},  {4, "TFBP1", OFFSET_ADVICE::Usable},     {9, "%I05", OFFSET_ADVICE::ReadOnly},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

// The first byte is a table code; on model 1 it runs from 0 to 3 in the order of kPrefixList. The
// next two bytes hold a number, low byte first: IR00300 gives 44 and 1, as 44 + 1 x 256 = 300. The
// fourth byte is 0 unless the model needs a further part, such as a bit position.
TEST_F(Bremnet, FourByteForms)
{
    // Tables that share a code are kept apart by a base added to the offset: %R0005 gives 21 and
    // 39, which is 39 x 256 + 21 = 10005, or 10000 + 5. On the I/O blocks the point splits into a
    // word counted from 1 and a bit counted from 0, so %I17 is word 2, bit 1. A lone 0xEE means
    // the address was not accepted and the bytes stayed as they were.
    const CompressCase cases[] = {
        {1, "CL00017", {0, 17, 0, 0}},
        {1, "HR65535", {2, 255, 255, 0}},
        {1, "in00003", {1, 3, 0, 0}},
        {1, "IR00300", {3, 44, 1, 0}},
        {1, "XX00009", {0, 9, 0, 0}},  // packed as it stands, not checked
        {1, "", {0, 0, 0, 0}},
        {2, "%R0005", {2, 21, 39, 0}},
        {2, "%I0001", {1, 1, 0, 0}},
        {2, "%IG001", {1, 0xB9, 0x0B, 0}},   // 3001
        {2, "%S001", {1, 0xA1, 0x0F, 0}},    // 4001
        {2, "%K256", {1, 0x88, 0x14, 0}},    // 5256
        {2, "%Q0002", {0, 2, 0, 0}},
        {2, "%M0001", {0, 0xB9, 0x0B, 0}},   // 3001
        {2, "%T0001", {0, 0x71, 0x17, 0}},   // 6001
        {2, "%QG001", {0, 0x29, 0x23, 0}},   // 9001
        {2, "%AI001", {3, 1, 0, 0}},
        {2, "%AIG01", {3, 0xB9, 0x0B, 0}},   // 3001
        {2, "%SR01", {3, 0xA1, 0x0F, 0}},    // 4001
        {2, "%AQ512", {2, 0, 2, 0}},
        {2, "%AQG01", {2, 0x71, 0x17, 0}},   // 6001
        {2, "%X0001", {0xEE}},
        {4, "A3", {2, 51, 2, 0}},
        {4, "RTC4", {2, 33, 2, 63}},
        {4, "T1", {2, 3, 0, 0}},
        {4, "CF", {2, 4, 0, 14}},
        {4, "R2", {2, 1, 0, 1}},
        {4, "G3", {2, 2, 0, 2}},
        {4, "IC", {2, 6, 0, 11}},
        {4, "Q8", {2, 8, 0, 7}},
        {4, "M1", {2, 5, 0, 0}},
        {4, "N1", {2, 10, 0, 0}},
        {4, "X1", {2, 7, 0, 0}},
        {4, "Y1", {2, 9, 0, 0}},
        {4, "RTC1", {2, 33, 2, 16}},
        {4, "RTC2", {2, 33, 2, 40}},
        {4, "RTC3", {2, 33, 2, 32}},
        {4, "RTC5", {2, 33, 2, 8}},
        {4, "RTC6", {2, 33, 2, 0}},
        {4, "RTC7", {2, 33, 2, 24}},
        {4, "AP2", {2, 0x32, 0x04, 0}},      // 1072 + 2
        {4, "TFBF", {2, 0x0F, 0x02, 0}},     // 512 + 15
        {4, "TFBP1", {2, 0x01, 0x04, 0}},    // 1024 + 1
        {4, "CFB1", {2, 0x11, 0x02, 0}},     // 528 + 1
        {4, "CFBP1", {2, 0x11, 0x04, 0}},    // 1040 + 1
        {4, "PWM03", {2, 0x61, 0x04, 32}},   // 1121, (3 - 1) x 16
        {4, "PWM10", {2, 0x61, 0x04, 0xF0}},
        {4, "RUN1", {2, 1, 1, 0}},
        {4, "P1", {0xEE}},
        {5, "S00", {2, 231, 0, 0}},
        {5, "M16", {2, 0, 1, 0}},            // 256
        {6, "B800", {0, 0x20, 0x03, 0}},
        {6, "R500", {2, 0xF4, 0x01, 0}},
        {9, "%I17", {3, 2, 0, 1}},
        {9, "%I05", {3, 1, 0, 5}},
        {7, "%I17", {0xEE}},
        {7, "%Q15", {2, 1, 0, 15}},
        {12, "%Q16", {2, 2, 0, 0}},
        {8, "%Q00", {0xEE}},
    };
    // The model argument plays no part: the current model decides.
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, c.model == 1 ? 2 : 1);
}

TEST_F(Bremnet, LoggedFormCarriesTheDataLoggingSettings)
{
    CHarloLogProperties* log = LogProperties();
    ASSERT_NE(log, nullptr);
    driver->SetPLCModelIndex(3);
    // The texts probe the space for the log text: a short one, one that is too long, one of
    // exactly 255 characters and an empty one.
    struct Case {
        const char* address;
        std::string text;
        std::vector<BYTE> head;  // the first eight bytes
    } const cases[] = {
        {"%RL0001", "LOG1", {4, 0x11, 0x27, 0, 0x60, 0xEA, 200, 2}},
        {"%R0005", std::string(300, 'x'), {2, 21, 39, 0, 0x60, 0xEA, 200, 2}},
        {"%I0001", std::string(255, 'y'), {1, 1, 0, 0, 0x60, 0xEA, 200, 2}},
        {"%Q0001", "", {0, 1, 0, 0, 0x60, 0xEA, 200, 2}},
    };
    // The numbers appear in the head in reverse order: the third as two bytes, low byte first
    // (60000 is 0xEA60, so 0x60 then 0xEA), then the second and the first as one byte each.
    log->m_dwFirst = 2;
    log->m_dwSecond = 200;
    log->m_dwThird = 60000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        log->m_strLogText = c.text.c_str();
        // A new array for each case, so the size checked below comes from this one call.
        CByteArray bytes;
        driver->CompressAddress(c.address, bytes, 3);
        ASSERT_EQ(bytes.GetSize(), 264);
        std::vector<BYTE> all = Bytes(bytes);
        EXPECT_EQ(std::vector<BYTE>(all.begin(), all.begin() + 8), c.head);
        // At most 255 characters are kept: the text of 300 is cut to 255, while the others come
        // through whole.
        const size_t kept = std::min<size_t>(c.text.size(), 255);
        EXPECT_EQ(std::string(all.begin() + 8, all.begin() + 8 + kept), c.text.substr(0, kept));
        // Everything after the text must be zero. At least one zero remains even for the longest
        // text, since 264 - 8 - 255 = 1, so the text always ends in a terminator.
        EXPECT_EQ(std::vector<BYTE>(all.begin() + 8 + kept, all.end()), std::vector<BYTE>(264 - 8 - kept, 0));
    }
    CByteArray untouched;
    // The marker byte shows whether a refused address touches the array; an empty array could not
    // tell "left alone" from "cleared".
    untouched.Add(0xEE);
    driver->CompressAddress("%RX0001", untouched, 3);
    EXPECT_EQ(Bytes(untouched), std::vector<BYTE>{0xEE});
}

// Checks the byte order of the packed settings, a full round trip into a second driver, and that a
// failed read changes nothing.
TEST_F(Bremnet, DataLoggingSettingsTravelAheadOfTheDeviceSettings)
{
    CHarloLogProperties* log = LogProperties();
    ASSERT_NE(log, nullptr);
    log->m_strLogText = "Boiler house";
    log->m_dwFirst = 7;
    log->m_dwSecond = 30;
    log->m_dwThird = 1440;
    driver->SetPLCModelIndex(3);

    CByteArray packed;
    ASSERT_TRUE(driver->PackProperties(&packed));
    CByteArray logAlone;
    // Each settings object is packed by itself, and the two results joined must equal the driver's
    // own output. Nothing may therefore stand before, between or after the two parts.
    ASSERT_TRUE(PackObject(log, &logAlone));
    CByteArray deviceAlone;
    ASSERT_TRUE(PackObject(driver->GetDeviceProperties(), &deviceAlone));
    std::vector<BYTE> expected = Bytes(logAlone);
    std::vector<BYTE> device = Bytes(deviceAlone);
    expected.insert(expected.end(), device.begin(), device.end());
    EXPECT_EQ(Bytes(packed), expected);

    // A second driver starts on model 1 with its own settings, so what it shows after the read can
    // only have come from the bytes.
    DriverPtr other = LoadDriver("Bremnet.dll");
    ASSERT_TRUE(other->UnPackProperties(&packed));
    CPropertiesArray properties;
    other->AddProperties(properties);
    ASSERT_EQ(properties.GetSize(), 2);
    // The property list has the device settings first, the reverse of the packed order, so the two
    // orders must not be confused.
    EXPECT_EQ(properties[0], other->GetDeviceProperties());
    auto* loaded = dynamic_cast<CHarloLogProperties*>(properties[1]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strLogText, "Boiler house");
    EXPECT_EQ(loaded->m_dwFirst, 7u);
    EXPECT_EQ(loaded->m_dwSecond, 30u);
    EXPECT_EQ(loaded->m_dwThird, 1440u);
    // The model number travels in the packed bytes. The tables have to be rebuilt after reading
    // them, or this driver would still list those of model 1.
    EXPECT_EQ(other->GetPLCModelIndex(), 3);
    EXPECT_EQ(TableNames(*other), TableNames(*driver));

    // Cut short, the bytes change nothing: neither the model nor the logging settings.
    CByteArray cut;
    cut.Copy(packed);
    // The missing three bytes come off the end, which belongs to the device settings. The logging
    // part ahead of them is complete, so it could be read and taken over before the failure shows.
    cut.SetSize(packed.GetSize() - 3);
    DriverPtr third = LoadDriver("Bremnet.dll");
    CHarloLogProperties* thirdLog = LogOf(*third);
    // The text set here must survive the failed read, and the third number must still be 0 and not
    // the 1440 held in the bytes.
    thirdLog->m_strLogText = "kept";
    EXPECT_FALSE(third->UnPackProperties(&cut));
    EXPECT_EQ(thirdLog->m_strLogText, "kept");
    EXPECT_EQ(thirdLog->m_dwThird, 0u);
    EXPECT_EQ(third->GetPLCModelIndex(), 1);
}

// The text form of the settings goes from one driver to another, and a list that opens with
// another heading must be refused.
TEST_F(Bremnet, DataLoggingSettingsAsAStringList)
{
    CHarloLogProperties* log = LogProperties();
    log->m_strLogText = "Line 2";
    log->m_dwThird = 99;
    CStringList list;
    EXPECT_TRUE(driver->DumpToStringList(list));
    // GetHead needs a list with something in it, so an empty one ends the test here.
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), "[CHarloLogProperties]");

    DriverPtr other = LoadDriver("Bremnet.dll");
    // The list was written by a driver on model 1. The tables expected afterwards are those of
    // model 6, so reading the list must not switch the model.
    other->SetPLCModelIndex(6);
    EXPECT_TRUE(other->UpdateFromStringList(&list));
    CHarloLogProperties* loaded = LogOf(*other);
    EXPECT_EQ(loaded->m_strLogText, "Line 2");
    EXPECT_EQ(loaded->m_dwThird, 99u);
    EXPECT_EQ(TableNames(*other), (std::vector<CString>{"B Table", "R Table"})) << "the tables are rebuilt";

    CStringList foreign;
    // The heading names a class other than the one the driver writes first, and the call reports
    // that with false.
    foreign.AddTail("[CPortProperties]");
    EXPECT_FALSE(other->UpdateFromStringList(&foreign));
}

TEST_F(Bremnet, DeviceAddressKeepsTheStationRange)
{
    // The length is judged before the range: 1000 is out of range too, but the error expected is
    // the one about too many characters.
    struct Case {
        const char* text;
        const char* error;  // empty: valid
    } const cases[] = {
        {"1", ""},
        {"255", ""},
        {"0", "The offset specified is out of range, the valid range is 001-255 for the selected table"},
        {"1000", "The device address specified has too many characters, it should be 3 characters max"},
        {"x1", "The offset specified has a decimal component which is not a valid decimal number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        // The wanted result is derived from the message: an empty one means the call must return
        // true and leave the error text empty as well.
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 4), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

// Cancelling the dialog still has to leave the driver consistent with whatever model its device
// settings then hold.
TEST_F(Bremnet, PropertySheetRebuildsAfterCancel)
{
    // The runner takes the place of the user. It writes the model index straight into the
    // settings, past SetPLCModelIndex, so only the work done after the dialog can bring the tables
    // into line. The result 2 is the Windows value IDCANCEL.
    CKSSheet::SetModalRunner([this](CKSSheet&) {
        driver->GetDeviceProperties()->m_nModelIndex = 5;
        return INT_PTR{2};
    });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    // The runner is set on the class and captures this test object, so it has to be removed before
    // the object goes away.
    CKSSheet::SetModalRunner(nullptr);
    // Still twelve: a rebuild that added the model names to the old list instead of replacing them
    // would give twenty-four.
    EXPECT_EQ(driver->GetDeviceProperties()->GetModelList().GetSize(), 12);
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"S Table", "M Table"}));
}

// A page with no behaviour of its own; the sheet test needs only its owner and its place in the
// sheet.
class PlainPage : public CKSPage {
public:
    explicit PlainPage(CKSProperties* owner) : CKSPage(owner, 1) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties*) override { return true; }
};

// Stands outside the Bremnet fixture because that would load its driver in SetUp, before the page
// factories are registered.
TEST(BremnetSheet, DataLoggingPageFollowsTheDevicePage)
{
    auto factory = [](CKSProperties& owner) { return std::make_unique<PlainPage>(&owner); };
    // The factories must be in place before the driver loads. They are gone again by the time the
    // sheet is asked for, and both pages are still expected in it.
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties), factory);
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CHarloLogProperties), factory);
    DriverPtr driver = LoadDriver("Bremnet.dll");
    // Registration is per class and outlasts the driver. Clearing it before the null check keeps
    // the factories from leaking into later tests even when loading fails.
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CDeviceProperties), nullptr);
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CHarloLogProperties), nullptr);
    ASSERT_NE(driver, nullptr);
    CKSSheet* sheet = driver->GetDevicePropertySheet();
    ASSERT_EQ(sheet->GetPageCount(), 2);
    // The pages follow the order of the property list, device settings first, not the order of the
    // packed bytes.
    EXPECT_EQ(sheet->GetPage(0)->GetOwner(), driver->GetDeviceProperties());
    EXPECT_EQ(sheet->GetPage(1)->GetOwner(), LogOf(*driver));
}

// ---- registration ----------------------------------------------------------

using BremnetRegistration = RegistryTest;

TEST_F(BremnetRegistration, WritesExactlyTheQuarnetEntriesWithoutATestValue)
{
    // Values with a null text are numbers, the others are strings. The second list differs from
    // the first by its additional Help and Wrapped values.
    ExpectRegistersOneEntry("Bremnet.dll", "Quarnet", 38,
                            {{"DLL", "Bremnet Protocol.dll", 0}, {"DLLName", "Bremnet.dll", 0}, {"Name", "Quarnet", 0},
                             {"Enum", nullptr, 38}, {"Type", "NetSerial", 0}, {"Style", "Master", 0}},
                            {{"DLL", "Bremnet Protocol.dll", 0}, {"DLLName", "Bremnet.dll", 0}, {"Help", "", 0},
                             {"Name", "Quarnet", 0}, {"Wrapped", nullptr, 1}, {"Enum", nullptr, 38},
                             {"Type", "NetSerial", 0}, {"Style", "Master", 0}});
}

}  // namespace

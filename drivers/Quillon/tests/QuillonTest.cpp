// The smart relay driver, loaded by its registered name as the suite loads it:
// registration, the exported class, models, tables, address syntax and byte forms.
#include "drivers/common/testing/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

using namespace driver_test;

// Each test loads a fresh driver, which starts on the first model, and checks it through the
// public interface against literal tables, messages and bytes. The expected table lists mirror the
// driver's constant rows, and the byte forms mirror the order of its Table enumeration, so a
// change to either has to be repeated here. Tests that need another generation select it by model
// index. The module and registration tests at the end work without this fixture.
class Quillon : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Quillon.dll");
        // Stops the test before its body can dereference a null driver.
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

TEST_F(Quillon, ModelsAndTheFirstOne)
{
    // No model has been selected yet, so this is the constructor's own choice.
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "Quillon RS232");
    EXPECT_EQ(ModelNames(*driver), (std::vector<CString>{"Quillon RS232", "Quillon RS232 V2", "Quillon RS232 V3"}));
}

// The columns are name, description, offset range with width and radix, base unit, largest block
// and the access mark. Ranges are printed in decimal even where addresses are hexadecimal: 1-15
// stands for 1 to F. U and HMI show the decimal component first and the hexadecimal one after the
// slash, with width 3 because its delimiter is counted.
const std::vector<std::string> kFirstGeneration = {
    "T Table | Timers | 1-15 1 hex | Packed Bit | 15",
    "C Table | Counters | 1-15 1 hex | Packed Bit | 15",
    "R Table | Real Time Clock | 1-15 1 hex | Packed Bit | 15",
    "G Table | Analogs | 1-15 1 hex | Packed Bit | 15",
    "I Table | Inputs | 1-12 1 hex | Packed Bit | 12 | RO",
    "Q Table | Outputs | 1-8 1 hex | Packed Bit | 8",
    "M Table | M Coil | 1-15 1 hex | Packed Bit | 15",
    "N Table | Node Coil | 1-15 1 hex | Packed Bit | 15",
    "H Table | Text | 1-15 1 hex | Packed Bit | 15",
    "X Table | Expansion Module Input | 1-12 1 hex | Packed Bit | 12 | RO",
    "Y Table | Expansion Module Output | 1-12 1 hex | Packed Bit | 12",
    "L Table | Data Link | 1-8 1 hex | Packed Bit | 8",
    "P Table | Pulse Width Modulation | 1-1 1 hex | Packed Bit | 1",
    "RTC Table | Real Time Clock Function Block Status | 1-7 1 hex | Byte | 7",
    "A Table | Analog Function Block Status | 1-8 1 hex | Word | 8 | RO",
    "AP Table | Analog Function Block Preset Values | 1-15 1 hex | Server Configured | 1 | WO",
    "TFB Table | Timer Function Block Status | 1-15 1 hex | Word | 1",
    "TFBP Table | Timer Function Block Preset Values | 1-15 1 hex | Word | 1 | WO",
    "CFB Table | Counter Function Block Status | 1-15 1 hex | Double Word | 1",
    "CFBP Table | Counter Function Block Preset Values | 1-15 1 hex | Double Word | 1 | WO",
    "PWM Table | Pulse Width Modulation Function Block Read/Preset Write | 1-1 1 hex | Server Configured | 1",
    "U Table | User Character Strings | 0-3 1 dec / 5-44 3 hex '/' | Server Configured | 1",
    "HMI Table | FBD coil read/write (HMI read/write) | 0-4 1 dec / 1-15 3 hex '/' | Server Configured | 1",
    "RUN Table | Run/Stop Control | 1-1 1 hex | Packed Bit | 1",
};

std::vector<std::string> SecondGeneration()
{
    // Works on a copy, so the first generation's list stays usable for its own case. Z must come
    // last, because the driver appends it to the tables of the first model.
    std::vector<std::string> tables = kFirstGeneration;
    tables.push_back("Z Table | Z Key Read (Quillon Arrow Keys when Z SET enabled) | 1-4 1 hex | Packed Bit | 1 | RO");
    return tables;
}

// Besides the wider ranges and the added tables, some properties change: AP has the fixed unit
// Word here and is no longer write-only, and neither are TFBP and CFBP.
const std::vector<std::string> kThirdGeneration = {
    "T Table | Timers | 1-31 2 hex | Packed Bit | 31",
    "C Table | Counters | 1-31 2 hex | Packed Bit | 31",
    "R Table | Real Time Clock | 1-31 2 hex | Packed Bit | 31",
    "G Table | Analogs | 1-31 2 hex | Packed Bit | 31",
    "I Table | Inputs | 1-12 1 hex | Packed Bit | 12 | RO",
    "Q Table | Outputs | 1-8 1 hex | Packed Bit | 8",
    "M Table | M Coil | 1-63 2 hex | Packed Bit | 63",
    "N Table | Node Coil | 1-63 2 hex | Packed Bit | 63",
    "H Table | Text | 1-31 2 hex | Packed Bit | 31",
    "X Table | Expansion Module Input | 1-12 1 hex | Packed Bit | 12 | RO",
    "Y Table | Expansion Module Output | 1-12 1 hex | Packed Bit | 12",
    "L Table | Data Link | 1-8 1 hex | Packed Bit | 8",
    "P Table | Pulse Width Modulation | 1-2 1 hex | Packed Bit | 2",
    "RTC Table | Real Time Clock Function Block Status | 1-7 1 hex | Byte | 7",
    "A Table | Analog Function Block Status | 1-8 1 hex | Word | 8 | RO",
    "AP Table | Analog Function Block Preset Values | 1-250 2 hex | Word | 1",
    "TFB Table | Timer Function Block Status | 1-250 2 hex | Word | 1",
    "TFBP Table | Timer Function Block Preset Values | 1-250 2 hex | Word | 1",
    "CFB Table | Counter Function Block Status | 1-250 2 hex | Double Word | 1",
    "CFBP Table | Counter Function Block Preset Values | 1-250 2 hex | Double Word | 1",
    "PWM Table | Pulse Width Modulation Function Block Read/Preset Write | 1-2 1 hex | Server Configured | 1",
    "U Table | User Character Strings | 0-3 1 dec / 5-44 3 hex '/' | Server Configured | 1",
    "HMI Table | FBD coil read/write (HMI read/write) | 0-4 1 dec / 1-31 3 hex '/' | Server Configured | 1",
    "RUN Table | Run/Stop Control | 1-1 1 hex | Packed Bit | 1",
    "Z Table | Z Key Read (Quillon Arrow Keys when Z SET enabled) | 1-4 1 hex | Packed Bit | 4 | RO",
    "AS Table | Add / Subtract Values | 1-250 2 hex | Word | 16",
    "MD Table | Multiply / Divide Values | 1-250 2 hex | Word | 16",
    "PI Table | PID CV Values | 1-30 2 hex | Word | 16",
    "MX Table | Multiplex Output Values | 1-250 2 hex | Word | 16",
    "AR Table | Analogue Ramp Output Values | 1-30 2 hex | Word | 16",
    "DR Table | Data Register Values | 1-240 2 hex | Word | 16",
    "AT Table | Analogue Temperature Values | 1-4 1 hex | Word | 4 | RO",
    "AQ Table | Analogue Output Values | 1-4 1 hex | Word | 4",
};

TEST_F(Quillon, TablesOfEachModel)
{
    struct Case {
        int model;
        // Model 4 does not exist and must leave an empty list. It runs directly after model 3, so
        // tables left over from that model would show.
        std::vector<std::string> tables;
    } const cases[] = {{1, kFirstGeneration}, {2, SecondGeneration()}, {3, kThirdGeneration}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // One driver goes through all the models, so each selection has to replace the previous
        // tables and not add to them.
        driver->SetPLCModelIndex(c.model);
        EXPECT_EQ(DescribeTables(*driver), c.tables);
    }
}

TEST_F(Quillon, TwoComponentTableDescription)
{
    CString name("HMI Table");
    CString text;
    // The first model is current, so the character number ends at 15, printed as 0F. The
    // hexadecimal component counts 2 characters here and not 3, since the delimiter has its own
    // line.
    driver->FormatTableDefinition(&name, text);
    EXPECT_EQ(text,
              "FBD coil read/write (HMI read/write)\r\n\r\nOffset components:\r\n"
              "2 char hex with increment 1\r\n/\r\n1 char decimal with increment 1    \r\n\r\n"
              "Offset range:\t01/0-0F/4\r\nTable base unit:\tServer Configured\r\nMax block size:\t1\r\n\r\n");
}

TEST_F(Quillon, ModelChangeWarningMatrix)
{
    // Warnings are the same in both directions and 0 for staying on a model. Changing between the
    // first two gives 4, and each change to or from the third gives 8.
    const WORD expected[3][3] = {{0, 4, 8}, {4, 0, 8}, {8, 8, 0}};
    CDeviceProperties* device = driver->GetDeviceProperties();
    // Checked fatally, before the loop reads all nine entries.
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(device->GetModelChangeWarning(r + 1, c + 1), expected[r][c]) << r + 1 << "," << c + 1;
}

TEST_F(Quillon, ExternalAddressesToTablesAndBack)
{
    // A null table name marks a refusal, with the message in the last column. The longest matching
    // prefix wins: TFBP1 belongs to TFBP, not to TFB or T. A table absent from the model can
    // therefore fall to a shorter name: AS1 on model 1 is read as table A with too many
    // characters. U05/4 is position 5 * 4 + 4 = 24, which is also 6 * 4 + 0, hence U06/0; U2C/4 is
    // 180, one past the last position 179, and is refused.
    const AddressCase cases[] = {
        {1, "T1", "T Table", "T1"},
        {1, "tf", "T Table", "TF"},
        {1, "TFB1", "TFB Table", "TFB1"},
        {1, "TFBP1", "TFBP Table", "TFBP1"},
        {1, "CFBPF", "CFBP Table", "CFBPF"},
        {1, "H1", "H Table", "H1"},
        {1, "HMI01/0", "HMI Table", "HMI01/0"},
        {1, "hmi0f/4", "HMI Table", "HMI0F/4"},
        {1, "U05/3", "U Table", "U05/3"},
        {1, "u2c/3", "U Table", "U2C/3"},
        {1, "RTC7", "RTC Table", "RTC7"},
        {1, "RUN1", "RUN Table", "RUN1"},
        {1, "PWM1", "PWM Table", "PWM1"},
        {1, "AP1", "AP Table", "AP1"},
        {1, "L8", "L Table", "L8"},
        {1, "U04/0", nullptr, "The offset specified is out of range, the valid range is 05/0-2C/3 for the selected table"},
        {1, "U05/4", "U Table", "U06/0"},  // the location carries into the character number
        {1, "U2C/4", nullptr, "The offset specified is out of range, the valid range is 05/0-2C/3 for the selected table"},
        {1, "U053", nullptr, "The external address specified has too few characters, it should be at least 5 characters for the table U Table"},
        {1, "U05-3", nullptr, "The offset specified is missing a delimiter /"},
        {1, "Z1", nullptr, "The table Z is not valid on the device Quillon RS232"},
        {2, "Z1", "Z Table", "Z1"},
        {1, "AS1", nullptr, "The external address specified has too many characters, it should be 2 characters max for the table A Table"},
        {1, "CL1", nullptr, "The external address specified has too many characters, it should be 2 characters max for the table C Table"},
        {1, "D1", nullptr, "The table D is not valid on the device Quillon RS232"},
        {2, "DR01", nullptr, "The table D is not valid on the device Quillon RS232 V2"},
        {1, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
        {1, "I0", nullptr, "The offset specified is out of range, the valid range is 1-C for the selected table"},
        {1, "TG", nullptr, "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
        {3, "T01", "T Table", "T01"},
        {3, "T1", "T Table", "T01"},
        {3, "APFA", "AP Table", "APFA"},
        {3, "DRF0", "DR Table", "DRF0"},
        {3, "DX01", nullptr, "The table D is not valid on the device Quillon RS232 V3"},
        {3, "AS01", "AS Table", "AS01"},
        {3, "AQ4", "AQ Table", "AQ4"},
        {3, "AR1E", "AR Table", "AR1E"},
        {3, "AT1", "AT Table", "AT1"},
        {3, "MD01", "MD Table", "MD01"},
        {3, "MX01", "MX Table", "MX01"},
        {3, "PI1E", "PI Table", "PI1E"},
        {3, "PI1F", nullptr, "The offset specified is out of range, the valid range is 01-1E for the selected table"},
        {3, "HMI1F/4", "HMI Table", "HMI1F/4"},
        {3, "M3F", "M Table", "M3F"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Quillon, OffsetAdvice)
{
    // The same table can answer differently by model: TFBP is write-only in the first generation
    // and usable in the third. AP is write-only on model 2 because that model reuses the first
    // generation's rows.
    const AdviceCase cases[] = {
        {1, "T1", OFFSET_ADVICE::Usable},        {1, "TFBP1", OFFSET_ADVICE::WriteOnly}, {2, "AP1", OFFSET_ADVICE::WriteOnly},
        {3, "TFBP01", OFFSET_ADVICE::Usable},    {2, "Z1", OFFSET_ADVICE::ReadOnly},     {1, "I1", OFFSET_ADVICE::ReadOnly},
        {3, "AT1", OFFSET_ADVICE::ReadOnly},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

TEST_F(Quillon, ThreeByteForms)
{
    // The first byte is the table's position in the enumeration, from 0 for T to 33 for AQ. With
    // one component the offset follows, low byte first: DRF0 gives 31, 240, 0. With two, the
    // character number and a bit follow: U2C/1 gives 17, then 44 for 2C, then 1 << 1 = 2. The
    // single byte 0xEE stands for an array left untouched, as for Z1 on model 1, which has no such
    // table.
    const CompressCase cases[] = {
        {1, "T1", {0, 1, 0}},
        {1, "U05/3", {17, 5, 8}},
        {1, "HMI0F/4", {22, 15, 16}},
        {1, "HMI01/0", {22, 1, 1}},
        {1, "U2C/1", {17, 44, 2}},
        {1, "TFBP1", {19, 1, 0}},
        {1, "CFBPF", {20, 15, 0}},
        {1, "RUN1", {24, 1, 0}},
        {1, "PWM1", {23, 1, 0}},
        {1, "RTC7", {13, 7, 0}},
        {1, "L8", {11, 8, 0}},
        {1, "Z1", {0xEE}},
        {1, "", {0xEE}},
        {2, "Z1", {25, 1, 0}},
        {3, "DRF0", {31, 240, 0}},
        {3, "APFA", {18, 250, 0}},
        {3, "AS01", {26, 1, 0}},
        {3, "MD02", {27, 2, 0}},
        {3, "PI03", {28, 3, 0}},
        {3, "MX04", {29, 4, 0}},
        {3, "AR05", {30, 5, 0}},
        {3, "AT1", {32, 1, 0}},
        {3, "AQ4", {33, 4, 0}},
        {3, "HMI1F/2", {22, 31, 4}},
    };
    // The model argument plays no part: the current model decides.
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, c.model == 3 ? 1 : 3);
}

TEST_F(Quillon, SeriesCarryIntoTheNextCharacter)
{
    // The distance from previous to current is applied once more to current: T1 and T3 give T5.
    // U05/2 and U05/3 are positions 22 and 23, so the next is 24, written U06/0. Where no step is
    // possible, current is repeated: U2C/3 is already the last position, and T1 and C2 lie in
    // different tables.
    struct Case {
        const char* previous;
        const char* current;
        const char* next;
    } const cases[] = {{"U05/2", "U05/3", "U06/0"}, {"T1", "T3", "T5"}, {"U2C/2", "U2C/3", "U2C/3"}, {"T1", "C2", "C2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        CString previous(c.previous);
        CString current(c.current);
        CString next;
        CString error;
        // Success is expected even where the address cannot advance, so a caller has to compare
        // next with current to notice the end of a series.
        ASSERT_TRUE(driver->IncAddress(next, previous, current, error, 1)) << error.GetString();
        EXPECT_EQ(next, c.next);
    }
}

TEST_F(Quillon, DeviceAddresses)
{
    // The packed byte is compared only for valid addresses; in the refused rows its 0 is a filler.
    // Two characters are the limit, so 99 is the highest address that can be written, although the
    // driver's range runs to 250.
    struct Case {
        const char* text;
        const char* error;  // empty: valid
        BYTE packed;
    } const cases[] = {
        {"99", "", 99},
        {"0", "", 0},
        {"7", "", 7},
        {"100", "The device address specified has too many characters, it should be 2 characters max", 0},
        {"", "The device address specified has too few characters, it should be at least 1 characters", 0},
        {"9a", "The offset specified has a decimal component which is not a valid decimal number", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        // An empty expected message means the call must succeed.
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 2), *c.error == '\0');
        // Compared in both outcomes, so a valid address must also leave the error text empty.
        EXPECT_EQ(error, c.error);
        if (*c.error == '\0') {
            CByteArray bytes;
            driver->CompressDeviceAddress(c.text, bytes, 2);
            // A device address packs into exactly one byte, unlike the three of a table address.
            EXPECT_EQ(Bytes(bytes), std::vector<BYTE>{c.packed});
        }
    }
}

// Other libraries may build on the driver class: its constructor, destructor and
// table builders are exported from the module.
TEST(QuillonModule, ExportsTheWholeClass)
{
    // RTLD_NOW resolves the undefined functions at once, so a missing dependency fails here and
    // not at a later call. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries
    // loaded afterwards.
    void* module = dlopen(KS_TEST_DRIVER_DIR "/libQuillon.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    // C++ members are looked up by mangled name, which includes the parameter types. Changing the
    // parameters of CompressAddress, for instance, changes its symbol and fails this test, just as
    // it would break a library linked against the old one. C1 and D1 are the constructor and
    // destructor of a complete object.
    for (const char* symbol : {"DllRegisterServer", "ProtocolInfoClassFactory", "_ZN12CQuillonInfoC1Ev", "_ZN12CQuillonInfoD1Ev",
                               "_ZN12CQuillonInfo14TableInfoRS232Ev", "_ZN12CQuillonInfo17TableInfoRS232_V2Ev",
                               "_ZN12CQuillonInfo17TableInfoRS232_V3Ev", "_ZN12CQuillonInfo15CompressAddressEPKcR10CByteArrayi"}) {
        // A non-fatal check, so one run reports every missing symbol and still reaches dlclose.
        EXPECT_NE(dlsym(module, symbol), nullptr) << symbol;
    }
    dlclose(module);
}

// ---- registration ----------------------------------------------------------

using QuillonRegistration = RegistryTest;

TEST_F(QuillonRegistration, WritesExactlyTheQuillonEntries)
{
    // Two sets of values are expected, and the second also holds Help, Test and Wrapped. Text
    // values carry 0 in the number column, while numeric ones such as Enum have a null text. The
    // name, library names, 34, Serial and Master repeat the driver's protocol entry and must
    // change with it.
    ExpectRegistersOneEntry("Quillon.dll", "Quillon", 34,
                            {{"DLL", "Quillon Protocol.dll", 0}, {"DLLName", "Quillon.dll", 0}, {"Name", "Quillon", 0},
                             {"Enum", nullptr, 34}, {"Type", "Serial", 0}, {"Style", "Master", 0}},
                            {{"DLL", "Quillon Protocol.dll", 0}, {"DLLName", "Quillon.dll", 0}, {"Help", "", 0},
                             {"Name", "Quillon", 0}, {"Test", "", 0}, {"Wrapped", nullptr, 1}, {"Enum", nullptr, 34},
                             {"Type", "Serial", 0}, {"Style", "Master", 0}});
}

}  // namespace

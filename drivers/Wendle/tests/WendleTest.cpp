// The I/O module driver, loaded by its registered name: registration, the tables of
// the 17 module types, the warnings between them, addresses, stations and the
// three-byte form.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace driver_test;

class Wendle : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = LoadDriver("Wendle.dll");
        ASSERT_NE(driver, nullptr);
    }
    DriverPtr driver;
};

const std::string kDigital = "Digital Data | Digital inputs and outputs | 0-0 1 dec | Double Word | 1 | bit '.'";
const std::string kAnalog = "Analog Data | Analog inputs and outputs | 0-7 1 dec | Word | 1 | bit '.'";
const std::string kFloating = "Floating Analog Data | Floating analog inputs and outputs | 0-0 1 dec | Double Word | 1 | bit '.'";

// The module types by the tables they have.
enum Group { D, DA, A, F };
const Group kGroups[] = {D, D, D, D, D, D, D, D, D, D, DA, DA, A, DA, A, A, F};

TEST_F(Wendle, ModuleTypesAndTheirTables)
{
    const std::vector<CString> names = {"1050 Digital", "1052 Digital", "1053 Digital", "1041 Digital", "1042 Digital",
                                        "1043 Digital", "1044 Digital", "1060 Digital", "1067 Digital", "1080 Digital",
                                        "1011 Analog",  "1012 Analog",  "1013 Analog",  "1014 Analog",  "1017 Analog",
                                        "1018 Analog",  "1021 Analog"};
    EXPECT_EQ(ModelNames(*driver), names);
    EXPECT_EQ(driver->GetPLCModelIndex(), 1);
    EXPECT_EQ(driver->GetModelName(), "1050 Digital");
    const std::vector<std::string> tables[] = {{kDigital}, {kDigital, kAnalog}, {kAnalog}, {kFloating}};
    for (int model = 1; model <= 17; ++model) {
        driver->SetPLCModelIndex(model);
        EXPECT_EQ(driver->GetModelName(), names[model - 1]);
        EXPECT_EQ(DescribeTables(*driver), tables[kGroups[model - 1]]) << model;
    }
    driver->SetPLCModelIndex(18);
    EXPECT_TRUE(DescribeTables(*driver).empty());
    driver->GetDeviceProperties()->m_nModelIndex = 0;
    driver->TableInfo();
    EXPECT_EQ(DescribeTables(*driver), std::vector<std::string>{kDigital});
}

TEST_F(Wendle, WarningsFollowTheTableSets)
{
    // from \ to: D, DA, A, F
    const WORD expected[4][4] = {{0, 4, 8, 8}, {4, 0, 4, 8}, {8, 4, 0, 8}, {8, 8, 8, 0}};
    CDeviceProperties* device = driver->GetDeviceProperties();
    ASSERT_EQ(device->m_ModelWarnings.GetSize(), 17 * 17);
    for (int from = 1; from <= 17; ++from)
        for (int to = 1; to <= 17; ++to)
            EXPECT_EQ(device->GetModelChangeWarning(from, to), expected[kGroups[from - 1]][kGroups[to - 1]]) << from << "->" << to;
    EXPECT_EQ(device->GetModelChangeWarning(14, 15), 4);  // 1014 Analog to 1017 Analog
    EXPECT_EQ(device->GetModelChangeWarning(17, 10), 8);  // 1021 Analog to 1080 Digital
}

TEST_F(Wendle, Addresses)
{
    const AddressCase cases[] = {
        {11, "A7", "Analog Data", "A7"},
        {11, "a0", "Analog Data", "A0"},
        {11, "D0", "Digital Data", "D0"},
        {1, "D0", "Digital Data", "D0"},
        {17, "f0", "Floating Analog Data", "F0"},
        {11, "A8", nullptr, "The offset specified is out of range, the valid range is 0-7 for the selected table"},
        {11, "A9", nullptr, "The offset specified is out of range, the valid range is 0-7 for the selected table"},
        {13, "D0", nullptr, ""},
        {1, "A3", nullptr, ""},
        {13, "A12", nullptr, "The external address specified has too many characters, it should be 2 characters max for the table Analog Data"},
        {13, "A", nullptr, "The external address specified has too few characters, it should be at least 2 characters for the table Analog Data"},
        {1, "X0", nullptr, "The table X is not valid on the device 1050 Digital"},
        {1, "", nullptr, "The external address is too short, at least 1 characters are needed to determin the table type"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(Wendle, HexadecimalStations)
{
    struct Case {
        const char* text;
        long raw;  // -1: refused with `error`
        const char* error;
    } const cases[] = {
        {"1F", 31, ""},
        {"00", 0, ""},
        {"ff", 255, ""},
        {"1G", -1, "The offset specified has a hexadecimal component which is not a valid hexadecimal number"},
        {"F", -1, "The device address specified has too few characters, it should be at least 2 characters"},
        {"100", -1, "The device address specified has too many characters, it should be 2 characters max"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKSLocation device;
        CString text(c.text);
        CString error;
        const bool ok = driver->GetOffsetFromDeviceAddress(device, &text, error);
        ASSERT_EQ(ok, c.raw >= 0) << error.GetString();
        if (ok)
            EXPECT_EQ(device.GetRawLocation(), c.raw);
        else
            EXPECT_EQ(error, c.error);
    }
}

TEST_F(Wendle, ThreeByteForm)
{
    const CompressCase cases[] = {
        {11, "A7", {1, 7, 0}},
        {11, "a7", {1, 7, 0}},
        {1, "D0", {0, 0, 0}},
        {17, "F0", {2, 0, 0}},
        {1, "A3", {1, 3, 0}},  // whatever the model has
        {1, "X9", {0, 9, 0}},  // the value whatever the letter
        {1, "D", {0, 0, 0}},
        {1, "", {0, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 5);
}

TEST_F(Wendle, HostileAddresses) { ExpectHostileAddressesRefused(*driver, "D"); }

using WendleRegistration = OtherMakerRegistration;

TEST_F(WendleRegistration, ModulesEntry)
{
    ExpectRegistered({"Wendle.dll", "Wendle", "Wendle Protocol.dll", "Wendle", "Wendle", 21, "Serial", "Master", 1});
}

}  // namespace

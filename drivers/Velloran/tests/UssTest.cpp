// The USS drive drivers, one program per role (KS_USS_SLAVE 1: Velloran, 0:
// Castimer), each loaded by its registered name: registration, tables, address
// syntax, byte form, device addresses and the mirrored read-only process words.
#include "drivers/common/testing/OtherMakerTestSupport.h"

#include <gtest/gtest.h>

// Each role's tests carry the driver's name, so the two programs' tests differ.
#if KS_USS_SLAVE
#define UssTest Velloran
#define UssRegistration VelloranRegistration
#else
#define UssTest Castimer
#define UssRegistration CastimerRegistration
#endif

namespace {

using namespace driver_test;

constexpr bool kSlave = KS_USS_SLAVE;
const char* const kDll = kSlave ? "Velloran.dll" : "Castimer.dll";

class UssTest : public LoadedDriverTest {
protected:
    UssTest() : LoadedDriverTest(kDll) {}
};

TEST_F(UssTest, TablesOfTheRole)
{
    EXPECT_TRUE(ModelNames(*driver).empty());
    const std::string ro = " | RO";
    EXPECT_EQ(DescribeTables(*driver), (std::vector<std::string>{
                                           "P Table | Drive Parameters | 0-999 3 dec | Word | 1 | bit '.'",
                                           "STW Table | Control Word Bits | 0-0 1 dec | Word | 1" + (kSlave ? ro : ""),
                                           "ZSW Table | Status Word Bits | 0-0 1 dec | Word | 1" + (kSlave ? "" : ro),
                                           "HSW Table | Frequency Set Point | 1-1 1 dec | Word | 1" + (kSlave ? ro : "") + " | bit '.'",
                                           "HIW Table | Frequency Current Value | 1-1 1 dec | Word | 1" + (kSlave ? "" : ro) + " | bit '.'",
                                       }));
}

std::string TooShort(int n)
{
    CString text;
    text.Format("The external address is too short, at least %d characters are needed to determin the table type", n);
    return text.GetString();
}

TEST_F(UssTest, ExternalAddressesToTablesAndBack)
{
    const AddressCase cases[] = {
        {0, "P0", "P Table", "P000"},
        {0, "p123", "P Table", "P123"},
        {0, "P999", "P Table", "P999"},
        {0, "STW0", "STW Table", "STW0"},
        {0, "stw0", "STW Table", "STW0"},
        {0, "ZSW0", "ZSW Table", "ZSW0"},
        {0, "HSW1", "HSW Table", "HSW1"},
        {0, "hiw1", "HIW Table", "HIW1"},
        {0, "ST", nullptr, TooShort(3)},
        {0, "H", nullptr, TooShort(3)},
        {0, "", nullptr, TooShort(1)},
        {0, "SX12", nullptr, "The table S is not valid on the device "},
        {0, "HXW1", nullptr, "The table H is not valid on the device "},
        {0, "X1", nullptr, "The table X is not valid on the device "},
        {0, "HSW0", nullptr, "The offset specified is out of range, the valid range is 1-1 for the selected table"},
        {0, "STW1", nullptr, "The offset specified is out of range, the valid range is 0-0 for the selected table"},
        {0, "STW", nullptr, "The external address specified has too few characters, it should be at least 4 characters for the table STW Table"},
        {0, "STW00", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table STW Table"},
        {0, "P1000", nullptr, "The external address specified has too many characters, it should be 4 characters max for the table P Table"},
    };
    for (const auto& c : cases)
        ExpectAddress(*driver, c);
}

TEST_F(UssTest, ThreeByteForm)
{
    const CompressCase cases[] = {
        {0, "P123", {0, 0x7B, 0}},
        {0, "P999", {0, 0xE7, 3}},
        {0, "stw0", {1, 0, 0}},
        {0, "ZSW0", {2, 0, 0}},
        {0, "HSW1", {3, 1, 0}},
        {0, "HIW1", {4, 1, 0}},
        {0, "HSW0", {0xEE}},
        {0, "X1", {0xEE}},
    };
    for (const auto& c : cases)
        ExpectCompressed(*driver, c, 3);
}

TEST_F(UssTest, ProcessWordsTheRoleOnlyReads)
{
    using A = OFFSET_ADVICE;
    const AdviceCase cases[] = {
        {0, "P5", A::Usable},
        {0, "STW0", kSlave ? A::ReadOnly : A::Usable},
        {0, "HSW1", kSlave ? A::ReadOnly : A::Usable},
        {0, "ZSW0", kSlave ? A::Usable : A::ReadOnly},
        {0, "HIW1", kSlave ? A::Usable : A::ReadOnly},
    };
    for (const auto& c : cases)
        ExpectAdvice(*driver, c);
}

TEST_F(UssTest, DeviceAddresses)
{
    struct Case {
        const char* text;
        const char* error;  // empty: valid
    } const cases[] = {
        {"0", ""},
        {"31", ""},
        {"32", "The offset specified is out of range, the valid range is 00-31 for the selected table"},
        {"100", "The device address specified has too many characters, it should be 2 characters max"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString error;
        EXPECT_EQ(driver->ValidateDeviceAddress(c.text, error, 0), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(UssTest, HostileAddresses)
{
    ExpectHostileAddressesRefused(*driver, "P");
    ExpectHostileAddressesRefused(*driver, "HIW");
}

using UssRegistration = OtherMakerRegistration;

TEST_F(UssRegistration, EntryOfTheRole)
{
    if (kSlave)
        ExpectRegistered({"Velloran.dll", "Velloran", "Velloran Protocol.dll", "Velloran", "Velloran", 42, "Serial", "Slave", 0});
    else
        ExpectRegistered({"Castimer.dll", "Castimer", "Castimer Protocol.dll", "Castimer", "Castimer", 41, "Serial", "Master", 0});
}

}  // namespace

// The message-text slave's sheet as `vantrel driver sheet "Quorley Protocol"` shows
// it: the device page, then the message page, which writes back on OK and refuses
// values the byte form could not carry.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/MessageProperties.h"

namespace {

using namespace driver_test;


using QuorleySheet = DriverSheetTest;

// Drives the property sheet through RunSheet, whose callback fills in controls by name, and then
// checks the returned driver's status, settings or packed address. One test accepts the sheet; the
// other enters values that must be refused and then cancels.
TEST_F(QuorleySheet, MessagePageWritesBackOnOk)
{
    // Starts at 1, so the 0 expected below shows that the run has set it.
    DWORD status = 1;
    DriverPtr driver = RunSheet(
        "Quorley.dll", "driver_quorley_sheet",
        [](QWidget* w) {
            SetText(w, "TextLength", "300");
            SetText(w, "StartCharacter", "1");
            SetText(w, "EndCharacter", "13");
            SetText(w, "PadCharacter", "0");
        },
        "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    CByteArray bytes;
    driver->CompressAddress("M3", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{3, 0x2C, 0x01, 1, 13, 0}));
}

TEST_F(QuorleySheet, ValuesTheFormCannotCarryAreRefused)
{
    // 65536 and 0 lie just outside 1 to 65535, and 256 is the first code that no longer fits a
    // byte.
    struct Case {
        const char* control;
        const char* text;
        const char* refusal;
    } const cases[] = {
        {"TextLength", "65536", "The text length must be a whole number of characters from 1 to 65535."},
        {"TextLength", "0", "The text length must be a whole number of characters from 1 to 65535."},
        {"StartCharacter", "256", "The start character must be a character code from 0 to 255."},
        {"EndCharacter", "x", "The end character must be a character code from 0 to 255."},
        {"PadCharacter", "-1", "The pad character must be a character code from 0 to 255."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        DWORD status = 0;
        // The callback presses "1" itself and is refused; the "2" handed to RunSheet then cancels
        // the sheet that stayed open.
        DriverPtr driver = RunSheet(
            "Quorley.dll", "driver_quorley_refused",
            [&](QWidget* w) {
                SetText(w, c.control, c.text);
                kstest::Click(w, "1");  // refused: the sheet stays open
            },
            "2", status);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(status, 0u) << "a cancelled sheet still rebuilds the tables";
        // 40 is the length of a driver whose settings were never changed, so neither 65536 nor 0
        // has been written.
        EXPECT_EQ(ProtocolSettingsOf<CMessageProperties>(*driver)->m_dwTextLength, 40u);
        ASSERT_FALSE(m_ui.Texts().empty());
        EXPECT_EQ(m_ui.Texts().back(), c.refusal);
    }
}

}  // namespace

// The MPI driver's sheet as `vantrel driver sheet "Siemens Norrick MPI"` shows it:
// the device page, then the MPI page; on OK the table list follows the data blocks
// typed there, and a list that is not whole block numbers is refused.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/PlcProperties.h"

namespace {

using namespace driver_test;

using NorrickSheet = DriverSheetTest;

TEST_F(NorrickSheet, DataBlocksTypedOnThePageBecomeTables)
{
    DWORD status = 1;
    DriverPtr driver = RunSheet(
        "Norrick.dll", "driver_norrick_sheet",
        [](QWidget* w) {
            SetText(w, "DataBlocks", "10, 20 ,5");
            SetText(w, "PanelAddress", "1");
            SetText(w, "Rack", "0");
            SetText(w, "Slot", "3");
        },
        "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver->GetDevicePropertySheet()->GetPageCount(), 2);
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"I", "Q", "F", "C", "T", "DB010", "DB020", "DB005"}));
    CByteArray bytes;
    driver->CompressAddress("DB020.00004", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{3, 20, 0, 4, 0, 1, 3, 0}));
}

// Not whole numbers, or a block of four digits, which would get a table that no
// address can name.
TEST_F(NorrickSheet, ABadBlockListIsRefused)
{
    struct Case {
        const char* blocks;
        const char* shot;
    };
    for (const Case& c : {Case{"10, x", "driver_norrick_refused"}, Case{"10, 1000", "driver_norrick_four_digits"}}) {
        SCOPED_TRACE(c.blocks);
        DWORD status = 0;
        DriverPtr driver = RunSheet(
            "Norrick.dll", c.shot,
            [&](QWidget* w) {
                SetText(w, "DataBlocks", c.blocks);
                kstest::Click(w, "1");  // refused: the sheet stays open
            },
            "2", status);
        ASSERT_NE(driver, nullptr);
        ASSERT_FALSE(m_ui.Texts().empty());
        EXPECT_EQ(m_ui.Texts().back(), "Each data block must be a whole number from 0 to 999, separated by commas.");
        EXPECT_EQ(TableNames(*driver).size(), 5u);
    }
}

}  // namespace

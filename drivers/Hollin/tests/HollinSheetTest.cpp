// The PPI driver's sheet as `vantrel driver sheet "Siemens Hollin PPI"` shows
// it: the device page, then the PPI page, whose panel address reaches the byte form
// on OK and is refused above one byte.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/PlcProperties.h"

namespace {

using namespace driver_test;

using HollinSheet = DriverSheetTest;

TEST_F(HollinSheet, PortPageWritesBackOnOk)
{
    DWORD status = 1;
    DriverPtr driver = RunSheet(
        "Hollin.dll", "driver_hollin_sheet",
        [](QWidget* w) { SetText(w, "PanelAddress", "12"); },
        "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver->GetDevicePropertySheet()->GetPageCount(), 2);
    CByteArray bytes;
    driver->CompressAddress("V100", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{4, 100, 0, 12}));
}

TEST_F(HollinSheet, ANumberAboveOneByteIsRefused)
{
    DWORD status = 0;
    DriverPtr driver = RunSheet(
        "Hollin.dll", "driver_hollin_refused",
        [](QWidget* w) {
            SetText(w, "PanelAddress", "256");
            kstest::Click(w, "1");  // refused: the sheet stays open
        },
        "2", status);
    ASSERT_NE(driver, nullptr);
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts().back(), "The panel address must be a whole number from 0 to 255.");
    CByteArray bytes;
    driver->CompressAddress("V100", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{4, 100, 0, 0}));
}

}  // namespace

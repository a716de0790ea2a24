// The FX programming port's sheet as `vantrel driver sheet "Mitsubishi FX PP"` shows
// it: the device page, then the port page, whose numbers reach the byte form on OK
// and are refused above one byte.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/PlcProperties.h"

namespace {

using namespace driver_test;

using TessfoldSheet = DriverSheetTest;

TEST_F(TessfoldSheet, PortPageWritesBackOnOk)
{
    DWORD status = 1;
    DriverPtr driver = RunSheet(
        "Tessfold.dll", "driver_tessfold_sheet",
        [](QWidget* w) {
            SetText(w, "StationNumber", "12");
            SetText(w, "PcNumber", "7");
        },
        "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver->GetDevicePropertySheet()->GetPageCount(), 2);
    CByteArray bytes;
    driver->CompressAddress("D8010", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{8, 0x4A, 0x1F, 7, 12}));
}

TEST_F(TessfoldSheet, ANumberAboveOneByteIsRefused)
{
    DWORD status = 0;
    DriverPtr driver = RunSheet(
        "Tessfold.dll", "driver_tessfold_refused",
        [](QWidget* w) {
            SetText(w, "StationNumber", "256");
            kstest::Click(w, "1");  // refused: the sheet stays open
        },
        "2", status);
    ASSERT_NE(driver, nullptr);
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts().back(), "The station number must be a whole number from 0 to 255.");
    CByteArray bytes;
    driver->CompressAddress("D8010", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{8, 0x4A, 0x1F, 0xFF, 0}));
}

}  // namespace

// The KF3 driver's sheet as `vantrel driver sheet "Allen Bradley KF3 (DH485)"` shows
// it: the device page, then the KF3 page; on OK the table list follows the data
// files typed there, and a file the driver cannot name is refused.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/PlcProperties.h"

namespace {

using namespace driver_test;

using OrvellSheet = DriverSheetTest;

TEST_F(OrvellSheet, DataFilesTypedOnThePageBecomeTables)
{
    DWORD status = 1;
    DriverPtr driver = RunSheet(
        "Orvell.dll", "driver_orvell_sheet",
        [](QWidget* w) {
            SetText(w, "NodeNumber", "5");
            SetText(w, "DataFiles", "n7, B3,N10 , t4");
        },
        "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver->GetDevicePropertySheet()->GetPageCount(), 2);
    EXPECT_EQ(TableNames(*driver), (std::vector<CString>{"N7", "B3", "N10", "T4"}));
    CByteArray bytes;
    driver->CompressAddress("N10:256", bytes, 0);
    EXPECT_EQ(Bytes(bytes), (std::vector<BYTE>{5, 7, 10, 0, 1, 0}));
}

TEST_F(OrvellSheet, AFileOfNoKnownTypeIsRefused)
{
    DWORD status = 0;
    DriverPtr driver = RunSheet(
        "Orvell.dll", "driver_orvell_refused",
        [](QWidget* w) {
            SetText(w, "DataFiles", "N7, X9");
            kstest::Click(w, "1");  // refused: the sheet stays open
        },
        "2", status);
    ASSERT_NE(driver, nullptr);
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts().back(),
              "Each data file must be a letter O, I, S, B, T, C or N followed by a file number from 0 to 255, separated by commas.");
    EXPECT_EQ(TableNames(*driver).size(), 7u) << "the files a new driver starts with";
}

}  // namespace

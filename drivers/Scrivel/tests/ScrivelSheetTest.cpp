// The text-file data source's sheet as `vantrel driver sheet Scrivel` shows it: the
// device page, then the data file page, which writes back on OK and refuses a name
// longer than the panel takes.
#include "drivers/common/testing/DriverSheetSupport.h"
#include "sheetwork/ScrivelProperties.h"

namespace {

using namespace driver_test;


using ScrivelSheet = DriverSheetTest;

TEST_F(ScrivelSheet, DataFilePageWritesBackOnOk)
{
    DWORD status = 1;
    DriverPtr driver = RunSheet("Scrivel.dll", "driver_scrivel_sheet", [](QWidget* w) { SetText(w, "FileName", "/data/plant.csv"); }, "1", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(driver->GetDevicePropertySheet()->GetPageCount(), 2);
    EXPECT_EQ(ProtocolSettingsOf<CScrivelProperties>(*driver)->m_strFileName, "/data/plant.csv");
    CByteArray bytes;
    driver->CompressAddress("D1", bytes, 1);
    ASSERT_EQ(bytes.GetSize(), 259);
    EXPECT_EQ(CString(reinterpret_cast<const char*>(bytes.GetData() + 3)), "/data/plant.csv");
}

TEST_F(ScrivelSheet, TooLongANameIsRefusedAndNothingWritten)
{
    DWORD status = 0;
    DriverPtr driver = RunSheet(
        "Scrivel.dll", "driver_scrivel_refused",
        [](QWidget* w) {
            SetText(w, "FileName", std::string(256, 'x').c_str());
            kstest::Click(w, "1");  // refused: the sheet stays open
        },
        "2", status);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(status, 0u) << "a cancelled sheet still rebuilds the tables";
    EXPECT_TRUE(ProtocolSettingsOf<CScrivelProperties>(*driver)->m_strFileName.IsEmpty());
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ(m_ui.Texts().back(), "The data file name may have at most 255 characters.");
}

}  // namespace

// The point sheet's own pages on a point, offscreen: what each shows for the point's
// type, what it writes back, what it refuses; CNameEdit; the archive forms.
#include "GridellaGuiStrings.h"
#include "PointPages.h"
#include "records/KSEvent.h"
#include "larkpost/UiServices.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A test sets fields of m_point, makes a properties object, shows its page in a sheet and works
// the page's controls by number. ApplyPages then writes the edits into m_point, or returns false
// and leaves the message in m_ui when a value is refused.
class PointPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is built.
        kstest::App();
        RegisterGridellaPages();
    }
    // A new object, kept until the sheets that show it are gone.
    template <class P>
    P& Make()
    {
        // Growing the vector moves only the owning pointers, so references handed out earlier stay
        // valid.
        m_objects.push_back(std::make_unique<P>());
        return static_cast<P&>(*m_objects.back());
    }
    // A sheet over one object's page; the object's point is m_point.
    template <class P>
    CKSQtSheet* Show(P& object)
    {
        // The page picks its controls by the point's fields, so the point is attached before the
        // page is created and shown.
        object.m_pPoint = &m_point;
        // The new sheet is built before the assignment deletes the old one. Control pointers taken
        // from an earlier Show dangle afterwards.
        m_sheet = std::make_unique<CKSQtSheet>(CKSQtSheet::Kind::Modal, "Point", std::vector<CKSPage*>{object.CreatePage()},
                                               nullptr, 0);
        m_sheet->show();
        QApplication::processEvents();
        return m_sheet.get();
    }
    template <class W>
    W* Control(UINT id)
    {
        return kstest::Find<W>(m_sheet.get(), QString::number(id));
    }
    // Replaces the whole text without key events; tests of what typing lets through use
    // QTest::keyClicks instead.
    void Type(UINT id, const char* text) { Control<QLineEdit>(id)->setText(text); }
    // Takes the texts gathered so far and empties the list, so each comparison sees only the boxes
    // since the last call.
    std::vector<std::string> Boxes() { return m_ui.TakeTexts(); }

    // Members are destroyed in reverse order: the sheet goes before the objects whose pages it
    // shows, and both go before the point they refer to.
    CKSPointRec m_point;
    std::vector<std::unique_ptr<CKSProperties>> m_objects;
    std::unique_ptr<CKSQtSheet> m_sheet;
    ScriptedUiServices m_ui;
    UiServicesScope m_scope{m_ui};
};

TEST_F(PointPagesTest, OrderingShowsWhatThePanelTypeHasAndKeepsTheOtherBits)
{
    m_point.m_PanelType = 3;
    m_point.m_Ordering = 0x18 | 0x20;  // buffer reverse, ignore nulls, and a bit no page shows
    auto& object = Make<CDataOrderProp>();
    Show(object);
    EXPECT_TRUE(Control<QCheckBox>(11055)->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(11053)->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(11054)->isVisible());
    EXPECT_FALSE(Control<QCheckBox>(11056)->isVisible());
    EXPECT_FALSE(Control<QCheckBox>(11057)->isVisible());
    Control<QCheckBox>(11053)->setChecked(true);
    ASSERT_TRUE(m_sheet->ApplyPages());
    // Applying merges: 0x38 becomes 0x3A, with 0x02 from the tick and the earlier bits kept.
    EXPECT_EQ(0x02 | 0x18 | 0x20, m_point.m_Ordering);

    // The second page reads the 0x3A left by the first, so its 11057 box comes up ticked.
    m_point.m_PanelType = 7;
    auto& graphic = Make<CDataOrderProp>();
    Show(graphic);
    EXPECT_TRUE(Control<QCheckBox>(11056)->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(11057)->isChecked());
}

TEST_F(PointPagesTest, PollRateRangeAndTheSpinBeyondFiveCharacters)
{
    m_point.m_PollRate = 10;
    auto& object = Make<CPointPollRateProperties>();
    Show(object);
    EXPECT_EQ("10", Control<QLineEdit>(23012)->text());
    // The spin can put six digits into the edit although typing stops at five: of the keys 1234567
    // below, only 12345 stay.
    Control<QSpinBox>(23014)->setValue(864000);
    EXPECT_EQ("864000", Control<QLineEdit>(23012)->text());
    QLineEdit* edit = Control<QLineEdit>(23012);
    edit->clear();
    QTest::keyClicks(edit, "1234567");
    EXPECT_EQ("12345", edit->text());
    // One below the lowest rate. The refused apply must leave the stored 10 alone.
    Type(23012, "0");
    EXPECT_FALSE(m_sheet->ApplyPages());
    EXPECT_EQ((std::vector<std::string>{"Please enter an integer between 1 and 864000."}), Boxes());
    EXPECT_EQ(10u, m_point.m_PollRate);
    Type(23012, "600");
    ASSERT_TRUE(m_sheet->ApplyPages());
    EXPECT_EQ(600u, m_point.m_PollRate);
}

TEST_F(PointPagesTest, LimitsByDataType)
{
    m_point.m_DataType = CKSPointRec::eBit;
    auto& bit = Make<CScaleProperties>();
    Show(bit);
    EXPECT_FALSE(Control<QCheckBox>(11019)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(11000)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(11012)->isVisible());

    m_point.m_DataType = CKSPointRec::e16Signed;
    auto& integer = Make<CScaleProperties>();
    Show(integer);
    EXPECT_TRUE(Control<QLineEdit>(11012)->isVisible());
    // One above the highest precision allowed.
    Type(11012, "11");
    EXPECT_FALSE(m_sheet->ApplyPages());
    EXPECT_EQ((std::vector<std::string>{"Fixed precision must be in the range 0 to 10"}), Boxes());
    Type(11012, "3");
    // click() toggles the box as a user would and emits clicked, which setChecked does not.
    Control<QCheckBox>(11019)->click();
    EXPECT_TRUE(Control<QLineEdit>(11000)->isVisible());
    Type(11000, "-5");
    // A valid double, but beyond the range of a float, so the apply fails on this edit while -5 is
    // acceptable.
    Type(11001, "5e38");
    EXPECT_FALSE(m_sheet->ApplyPages());
    EXPECT_EQ((std::vector<std::string>{"The valid ranges for scaling are approx  -3.4E+38 to 3.4E+38"}), Boxes());
    Type(11001, "");  // an empty edit reads 0
    Type(11018, "2.5");
    ASSERT_TRUE(m_sheet->ApplyPages());
    // The 3 typed before the refused apply is still in its edit and is stored by this one.
    EXPECT_EQ(3, m_point.m_FloatPrecision);
    // An ASSERT, because the next lines go through m_pScaling, which is null while scaling is off.
    ASSERT_TRUE(m_point.m_Scaling.m_bUsed);
    EXPECT_EQ(-5, m_point.m_Scaling.m_pScaling->m_EL);
    EXPECT_EQ(0, m_point.m_Scaling.m_pScaling->m_EU);
    EXPECT_EQ(2.5, m_point.m_Scaling.m_pScaling->m_IU);
    kstest::SaveScreenshot(m_sheet.get(), KS_TEST_BINARY_DIR, "pointpage_limits");
    // Unticking and applying drops the scaling object as well as the flag.
    Control<QCheckBox>(11019)->click();
    ASSERT_TRUE(m_sheet->ApplyPages());
    EXPECT_FALSE(m_point.m_Scaling.m_bUsed);
    EXPECT_EQ(nullptr, m_point.m_Scaling.m_pScaling);
}

TEST_F(PointPagesTest, DataTypeOfABitAnIntegerAndAText)
{
    m_point.m_DataType = CKSPointRec::eBit;
    // The offset is stored one higher than shown, so 0 means no bit is chosen and edit 11009 stays
    // hidden until the box is clicked.
    m_point.m_BitOffset = 0;
    auto& bit = Make<CDatatypeProperties>();
    Show(bit);
    EXPECT_TRUE(Control<QCheckBox>(11033)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(11009)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(11011)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(11012)->isVisible());
    Control<QCheckBox>(11033)->click();
    EXPECT_TRUE(Control<QLineEdit>(11009)->isVisible());
    // Bits count from 0, so 32 is the first value past the end.
    Type(11009, "32");
    EXPECT_FALSE(m_sheet->ApplyPages());
    EXPECT_EQ((std::vector<std::string>{"Bit offset must be in the range 0 to 31"}), Boxes());
    Type(11009, "7");
    ASSERT_TRUE(m_sheet->ApplyPages());
    // 7 typed is stored as 7 + 1 = 8.
    EXPECT_EQ(8, m_point.m_BitOffset);
    kstest::SaveScreenshot(m_sheet.get(), KS_TEST_BINARY_DIR, "pointpage_datatype");

    m_point.m_DataType = CKSPointRec::eText;
    m_point.m_PanelType = 7;
    m_point.m_StringLength = 4;
    auto& text = Make<CDatatypeProperties>();
    Show(text);
    EXPECT_TRUE(Control<QLineEdit>(11011)->isVisible());
    EXPECT_EQ("4", Control<QLineEdit>(11011)->text());
    Type(11011, "0");
    EXPECT_FALSE(m_sheet->ApplyPages());
    // Texts() is read in place here, and the size is asserted before the first entry is used.
    ASSERT_EQ(1u, m_ui.Texts().size());
    // Find returning 0 means the message starts with this text; the upper limit after it is left
    // open.
    EXPECT_EQ(0, m_ui.Texts()[0].Find("Text length must be in the range 1 to "));
}

TEST_F(PointPagesTest, TheActionPageOfATextPointIsDisabledAndNamesRefuseQuotes)
{
    m_point.m_DataType = CKSPointRec::eText;
    auto& text = Make<CDriveOutTriggerProperties>();
    CKSQtSheet* sheet = Show(text);
    EXPECT_FALSE(sheet->GetPage(0)->GetSafeHwnd()->isEnabled());
    // A disabled page does not stop the sheet from applying.
    ASSERT_TRUE(m_sheet->ApplyPages());

    m_point.m_DataType = CKSPointRec::e16Unsigned;
    auto& object = Make<CDriveOutTriggerProperties>();
    Show(object);
    auto* target = Control<QLineEdit>(11006);
    // The limit comes from the width of record field 0, so the expectation follows a change of
    // that width.
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0), target->maxLength());
    EXPECT_FALSE(target->isEnabled());  // "(None)" while the point has no event
    // A disabled edit takes no keys, so it is enabled by hand to test the filter: of seven
    // characters typed, both quotes and the asterisk are dropped.
    target->setEnabled(true);
    QTest::keyClicks(target, "Ma\"in*'");
    EXPECT_EQ("Main", target->text());
}

TEST_F(PointPagesTest, ArchiveOrders)
{
    auto& scale = Make<CScaleProperties>();
    scale.m_dwValue = 7;
    // Four different values, so that exchanged fields would show.
    scale.m_dFirst = 1, scale.m_dSecond = 2, scale.m_dThird = 3, scale.m_dFourth = 4;
    CMemFile file;
    {
        // The archive buffers its output and flushes it when destroyed, so this block must close
        // before the file is read.
        CArchive ar(&file, CArchive::store);
        scale.Serialize(ar);
    }
    auto& back = Make<CScaleProperties>();
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    // A round trip alone would also pass if storing and loading shared a wrong order, hence the
    // look at the raw bytes below.
    EXPECT_EQ(7u, back.m_dwValue);
    EXPECT_EQ(1, back.m_dFirst);
    EXPECT_EQ(4, back.m_dFourth);
    // After the version word: the value, then the second, first, fourth and third double.
    file.SeekToBegin();
    // 4 bytes of version, 4 of value and four doubles of 8 make 40. The doubles start at 8, 16, 24
    // and 32.
    BYTE bytes[40] = {};
    ASSERT_EQ(40u, file.Read(bytes, sizeof bytes));
    double second = 0, third = 0;
    // Copied rather than cast, since a byte array need not be aligned for a double.
    std::memcpy(&second, bytes + 8, 8);
    std::memcpy(&third, bytes + 32, 8);
    EXPECT_EQ(2, second);
    EXPECT_EQ(3, third);
}

}  // namespace

// The Font page: what it shows for a stored font, the sample, changes written at
// once, and faces and heights this machine does not offer.
#include "PageTestSupport.h"

#include "propertyeditors/gui/FontPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>

#include <set>

namespace {

using kstest::Find;

CDialogFont* FontPage(CKSQtSheet& sheet) { return static_cast<CDialogFont*>(sheet.GetPage(0)); }

TEST_F(PageTest, ANewFontOpensAsArial14WithAnEighteenPixelSample)
{
    CPropFont font(&m_info, &m_context);
    font.m_Value.m_bUsed = font.m_Value.m_bEnabled = true;
    auto sheet = Show({font.CreatePage()});
    Shoot(sheet.get(), "font_page");
    EXPECT_EQ(Find<QComboBox>(sheet.get(), "1005")->currentText(), "Arial");
    EXPECT_EQ(Find<QComboBox>(sheet.get(), "1006")->currentText(), "14");
    auto* sample = Find<QLabel>(sheet.get(), "1010");
    EXPECT_EQ(sample->text(), "Sample");
    EXPECT_EQ(sample->font().pixelSize(), 18);
    EXPECT_EQ(sample->font().family(), "Arial");
    EXPECT_EQ(sample->font().weight(), QFont::Normal);
    ASSERT_TRUE(FontPage(*sheet)->GetSampleFont().has_value());
    EXPECT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(font.m_Value.m_strFaceName, "Arial");
    EXPECT_EQ(font.m_Value.m_nHeight, 14);
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(PageTest, TheHeightListHasItsThirteenSizesAndTheSampleFollowsThem)
{
    CPropFont font(&m_info, &m_context);
    auto sheet = Show({font.CreatePage()});
    auto* heights = Find<QComboBox>(sheet.get(), "1006");
    QStringList sizes;
    for (int i = 0; i < heights->count(); ++i)
        sizes << heights->itemText(i);
    EXPECT_EQ(sizes, (QStringList{"8", "9", "10", "11", "12", "14", "16", "20", "24", "28", "36", "48", "72"}));
    const std::pair<const char*, int> cases[] = {{"72", 96}, {"9", 12}, {"8", 10}, {"11", 14}};
    for (const auto& [size, pixels] : cases) {
        heights->setCurrentIndex(heights->findText(size));
        emit heights->activated(heights->currentIndex());
        EXPECT_EQ(Find<QLabel>(sheet.get(), "1010")->font().pixelSize(), pixels) << size;
        EXPECT_EQ(font.m_Value.m_nHeight, QString(size).toInt());
    }
}

// Every change goes into the value at once: Cancel does not take it back; the
// caller decides whether to copy the value into the object.
TEST_F(PageTest, TickingBoldChangesTheValueAtOnce)
{
    CPropFont font(&m_info, &m_context);
    CKSSheet sheet(0, "Object");
    sheet.AddPage(font.CreatePage());
    int weight = 0;
    kstest::WhenModal([&](QWidget* w) {
        Find<QCheckBox>(w, "1007")->click();
        Find<QCheckBox>(w, "1009")->click();
        weight = Find<QLabel>(w, "1010")->font().weight();
        kstest::Click(w, "2");
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(weight, QFont::Bold);
    EXPECT_TRUE(font.m_Value.m_bBold);
    EXPECT_TRUE(font.m_Value.m_bUnderline);
    EXPECT_FALSE(font.m_Value.m_bItalic);
}

// A face this machine lacks, or a height the list lacks, is shown and kept as
// stored rather than wiped; names are compared whole and without regard to case.
TEST_F(PageTest, AFaceOrHeightNotOfferedHereIsKeptAsStored)
{
    struct Case {
        const char* face;
        LONG height;
        const char* shownFace;
        const char* shownHeight;
    };
    const Case cases[] = {
        {"No Such Face", 13, "No Such Face", "13"},
        {"arial", 72, "arial", "72"},  // kept in the case it was stored in when Arial is not installed
        {"", 0, "", ""},               // nothing stored, nothing invented
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        CPropFont font(&m_info, &m_context);
        font.m_Value.m_strFaceName = c.face;
        font.m_Value.m_nHeight = c.height;
        auto sheet = Show({font.CreatePage()});
        auto* faces = Find<QComboBox>(sheet.get(), "1005");
        auto* heights = Find<QComboBox>(sheet.get(), "1006");
        if (QFontDatabase::hasFamily("Arial") && QString(c.face) == "arial") {
            EXPECT_EQ(faces->currentText(), "Arial");
        } else {
            EXPECT_EQ(faces->currentText(), c.shownFace);
        }
        EXPECT_EQ(heights->currentText(), c.shownHeight);
        if (c.height == 13) {
            EXPECT_EQ(heights->itemText(heights->currentIndex() - 1), "12");  // in its numeric place
            Shoot(sheet.get(), "font_page_face_not_installed");
        }
        // A style change writes the font without losing face or height.
        Find<QCheckBox>(sheet.get(), "1008")->click();
        EXPECT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(font.m_Value.m_nHeight, c.height);
        EXPECT_TRUE(font.m_Value.m_bItalic);
        if (!QFontDatabase::hasFamily("Arial") || QString(c.face) != "arial") {
            EXPECT_EQ(font.m_Value.m_strFaceName, c.face);
        }
        // The list holds each installed face once.
        std::set<QString> seen;
        for (int i = 0; i < faces->count(); ++i)
            EXPECT_TRUE(seen.insert(faces->itemText(i).toLower()).second) << faces->itemText(i).toStdString();
        for (const QString& family : QFontDatabase::families())
            EXPECT_GE(faces->findText(family, Qt::MatchFixedString), 0) << family.toStdString();
    }
}

TEST_F(PageTest, TheSampleFontGoesWithTheWindow)
{
    CPropFont font(&m_info, &m_context);
    CDialogFont* page = static_cast<CDialogFont*>(font.CreatePage());
    EXPECT_FALSE(page->GetSampleFont().has_value());
    {
        auto sheet = Show({page});
        EXPECT_TRUE(page->GetSampleFont().has_value());
    }
    EXPECT_FALSE(page->GetSampleFont().has_value());
    EXPECT_EQ(page->GetSafeHwnd(), nullptr);
}

}  // namespace

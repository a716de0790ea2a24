// The image pages: where the preview puts a picture and its pixels, the
// transparency controls an image allows, the image browser and the checks.
#include "PageTestSupport.h"

#include "database/KSImageRec.h"
#include "database/image/ImageQt.h"
#include "propertyeditors/gui/ImagePages.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace {

using kstest::Find;

// The picture keeps its proportions inside the frame less a one-pixel border on each side, so a
// 102 x 102 frame leaves 100 x 100. A 200 x 100 picture becomes 100 x 50 there, and half of the 50
// spare rows puts its top at 1 + 25 = 26.
TEST(ImagePreviewRect, FitsAndCentresInsideTheBorder)
{
    struct Case {
        int frameW, frameH, w, h;
        CRect expected;
    };
    // In the 102 x 52 frame the 3 x 1 picture is 33 high, and half of the 17 spare rows truncates
    // to 8, which puts its top at 9. A picture without width must give an empty rectangle at the
    // border's corner.
    const Case cases[] = {
        {102, 102, 200, 100, CRect(1, 26, 101, 76)},
        {102, 102, 100, 200, CRect(26, 1, 76, 101)},
        {102, 102, 10, 10, CRect(1, 1, 101, 101)},   // small pictures grow to fit
        {130, 98, 64, 48, CRect(1, 1, 129, 97)},
        {102, 52, 3, 1, CRect(1, 9, 101, 42)},       // 100 / 3 truncated: 99 x 33
        {102, 102, 0, 10, CRect(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        const CRect r = ImagePreviewRect(c.frameW, c.frameH, c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.Width(), c.expected.Width()) << c.w << "x" << c.h;
        EXPECT_EQ(r.Height(), c.expected.Height()) << c.w << "x" << c.h;
    }
}

// Stores three images that differ in their alpha: Wide has no alpha channel, Holes has one fully
// transparent pixel, and Glass has that pixel plus a half-transparent one. The tests pick them by
// tag name.
class ImagePageTest : public PageTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the records below are written through the m_db it
        // provides.
        PageTest::SetUp();
        QImage wide(200, 100, QImage::Format_RGB32);
        wide.fill(QColor(255, 0, 0));
        // The left half stays red and the right half turns green, so a pixel's colour tells which
        // half of the picture landed there.
        for (int y = 0; y < 100; ++y)
            for (int x = 100; x < 200; ++x)
                wide.setPixel(x, y, qRgb(0, 255, 0));
        QImage holes(20, 20, QImage::Format_ARGB32);
        holes.fill(qRgba(0, 0, 0, 255));
        holes.setPixel(3, 3, qRgba(0, 0, 0, 0));
        // The copy brings the hole at (3, 3) along. Changing it detaches it from holes, so Holes
        // itself stays free of partial alpha.
        QImage glass = holes;
        glass.setPixel(5, 5, qRgba(10, 10, 10, 128));
        for (const auto& [name, picture] : {std::pair{"Wide", wide}, std::pair{"Holes", holes}, std::pair{"Glass", glass}}) {
            CKSImageRec image;
            image.m_TagName = name;
            image.m_PanelName = "Line 4";
            KSImageFromQImage(picture, image);
            // A failed write ends SetUp here, and GoogleTest then skips the test body instead of
            // running it on incomplete data.
            ASSERT_EQ(KSDBWriteRecord(m_db, &image), KSDB_OK);
        }
    }
};

TEST_F(ImagePageTest, ThePreviewDrawsA200By100ImageCentredOnDarkBlue)
{
    CPropBitmap bitmap(&m_info, &m_context);
    auto sheet = Show({bitmap.CreatePage()});
    auto* page = static_cast<CDialogBitmap*>(sheet->GetPage(0));
    CImagePreview* preview = page->Preview();
    // The size fixes the numbers below: the picture fills columns 1 to 100 and rows 26 to 75 at
    // half scale, so red ends at column 50 and green starts at 51.
    preview->setFixedSize(102, 102);
    ASSERT_TRUE(preview->SetImage("Wide"));
    const QImage image = preview->Render();
    const auto at = [&](int x, int y) { return FromQRgb(image.pixel(x, y)); };
    // The points sit on both sides of each edge: row 25 is the last ground row above the picture,
    // row 75 its last row, and row 76 is ground again. A shift of one pixel would fail here.
    EXPECT_EQ(at(1, 1), CImagePreview::kGround);
    EXPECT_EQ(at(50, 25), CImagePreview::kGround);
    EXPECT_EQ(at(1, 26), RGB(255, 0, 0));
    EXPECT_EQ(at(50, 75), RGB(255, 0, 0));
    EXPECT_EQ(at(51, 26), RGB(0, 255, 0));
    EXPECT_EQ(at(100, 75), RGB(0, 255, 0));
    EXPECT_EQ(at(100, 76), CImagePreview::kGround);
    EXPECT_EQ(at(0, 0), RGB(128, 128, 128));  // the frame
    // A failed lookup also drops the picture shown before, so the middle of the preview has the
    // plain window colour and no trace of Wide.
    EXPECT_FALSE(preview->SetImage("Missing"));
    EXPECT_EQ(FromQRgb(preview->Render().pixel(50, 50)), FromQRgb(preview->palette().color(QPalette::Window).rgb()));
}

TEST_F(ImagePageTest, TransparencyControlsFollowTheImage)
{
    struct Case {
        const char* name;
        bool trans;
        bool transEnabled, alphaEnabled, shapesEnabled;
    };
    // Control 1051 depends on the image alone and needs some transparency in it. The shape
    // controls also need the stored flag, and 1052 needs partial alpha on top of that, which only
    // Glass has. An unknown image disables them all.
    const Case cases[] = {
        {"Wide", true, false, false, false},  {"Holes", false, true, false, false}, {"Holes", true, true, false, true},
        {"Glass", false, true, false, false}, {"Glass", true, true, true, true},    {"Missing", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.trans);
        CPropBitmap bitmap(&m_info, &m_context);
        bitmap.m_Value.m_strImageName = c.name;
        bitmap.m_Value.m_bTrans = c.trans;
        bitmap.m_Value.m_nBackgroundScale = 250;
        // A conspicuous bit pattern, to show that the page hands back option bits it does not
        // edit.
        bitmap.m_Value.m_dwOption = 0xDEADBEEF;
        auto sheet = Show({bitmap.CreatePage()});
        QWidget* w = sheet.get();
        EXPECT_EQ(Control(w, 1051)->isEnabled(), c.transEnabled);
        EXPECT_EQ(Control(w, 1052)->isEnabled(), c.alphaEnabled);
        EXPECT_EQ(Control(w, 1054)->isEnabled(), c.shapesEnabled);
        EXPECT_EQ(Control(w, 1138)->isEnabled(), c.shapesEnabled);
        EXPECT_TRUE(Control(w, 1142)->isHidden());
        // The stored scale of 250 is shown as 100, and applying writes that 100 back even where
        // the control is disabled.
        EXPECT_EQ(Text(w, 1138), "100");
        if (std::string(c.name) == "Wide")
            Shoot(w, "image_page");
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(bitmap.m_Value.m_nBackgroundScale, 100);
        EXPECT_EQ(bitmap.m_Value.m_dwOption, 0xDEADBEEFu);
        // For Wide and Missing the flag stays true although its control is disabled: disabling
        // must not clear a stored choice.
        EXPECT_EQ(bitmap.m_Value.m_bTrans, c.trans);
    }
}

TEST_F(ImagePageTest, TheImageBrowserAndAMissingName)
{
    // The apostrophe has to be doubled in the filter below, or it would end the SQL string early.
    m_context.panelName = "O'Brien";
    CPropBitmap bitmap(&m_info, &m_context);
    auto sheet = Show({bitmap.CreatePage()});
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please select a bitmap"}));
    // The scripted answer must be in place before the click, which runs the browse and records its
    // arguments in calls. Logo is not one of the images SetUp stores.
    g_browse = SBrowseScript{KSDB_OK, "Logo", sheet.get(), {}};
    kstest::Click(sheet.get(), "1034");
    ASSERT_EQ(g_browse.calls.size(), 1u);
    EXPECT_EQ(g_browse.calls[0].title, "Point Browser");
    EXPECT_EQ(g_browse.calls[0].recordClass, RUNTIME_CLASS(CKSImageRec));
    EXPECT_EQ(g_browse.calls[0].where, "PanelName='O''Brien'");
    EXPECT_EQ(g_browse.calls[0].order, "");
    EXPECT_EQ(Text(sheet.get(), 1033), "Logo");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(bitmap.m_Value.m_strImageName, "Logo");
}

TEST_F(ImagePageTest, TwoStatePageChecksPointThenTrueThenFalse)
{
    CPropDyn2Bitmap dyn(&m_info, &m_context);
    // The two words differ so that the copy checked at the end can be seen.
    dyn.m_Value.m_Bitmaps[0].m_dwOption = 5;
    dyn.m_Value.m_Bitmaps[1].m_dwOption = 9;
    auto sheet = Show({dyn.CreatePage()});
    QWidget* w = sheet.get();
    struct Step {
        UINT id;
        const char* text;
        const char* message;
        UINT focus;
    };
    // Filling in either image, or both, does not get past the missing point: it is reported first
    // and takes the focus.
    const Step steps[] = {{23117, "Wide", "You have not chosen a point", 1124},
                          {1035, "Glass", "You have not chosen a point", 1124},
                          {1124, "", "You have not chosen a point", 1124}};
    for (const Step& s : steps) {
        Type(w, s.id, s.text);
        // Old messages are dropped before each attempt, so the comparison also proves that a
        // refusal shows exactly one message.
        m_ui.Clear();
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{s.message}));
        EXPECT_EQ(w->focusWidget(), Control(w, s.focus));
    }
    // With the point given, the empty second image is the next thing refused, and the focus moves
    // to its field.
    Type(w, 1124, "Pump");
    Type(w, 1035, "");
    m_ui.Clear();
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please select a bitmap"}));
    EXPECT_EQ(w->focusWidget(), Control(w, 1035));
    Type(w, 1035, "Glass");
    static_cast<CDialogDyn2Bitmap*>(sheet->GetPage(0))->RedrawPreviews();
    Shoot(w, "two_state_image_page");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(dyn.m_Value.m_strPointTag, "Pump");
    EXPECT_EQ(dyn.m_Value.m_Bitmaps[0].m_strImageName, "Wide");
    EXPECT_EQ(dyn.m_Value.m_Bitmaps[1].m_strImageName, "Glass");
    EXPECT_EQ(dyn.m_Value.m_Bitmaps[1].m_dwOption, 5u);  // the first image's word goes to both
}

// A row's position is the point value it stands for, so removing an image empties its row and
// never moves the others up.
TEST_F(ImagePageTest, SixteenStatePageFillsRowsByValue)
{
    CPropDyn16Bitmap dyn(&m_info, &m_context);
    dyn.m_Value.m_strPointTag = "Count";
    dyn.m_Value.m_Bitmaps[0].m_strImageName = "Wide";
    auto sheet = Show({dyn.CreatePage()});
    QWidget* w = sheet.get();
    auto* page = static_cast<CDialogDyn16Bitmap*>(sheet->GetPage(0));
    auto* list = Find<QTreeWidget>(w, "23113");
    ASSERT_EQ(list->topLevelItemCount(), 16);
    EXPECT_EQ(list->topLevelItem(15)->text(0), "15");
    EXPECT_EQ(list->headerItem()->text(1), "Bitmap");
    EXPECT_EQ(Text(w, 1033), "Wide");
    Shoot(w, "sixteen_state_image_page");
    // OnRemove and OnAdd work on the selected row, and OnAdd takes the name from field 1033. Row 5
    // must therefore be selected before the name is typed and added.
    page->OnRemove();  // row 0 is selected
    page->SelectRow(5);
    Type(w, 1033, "Glass");
    page->OnAdd();
    ASSERT_TRUE(sheet->ApplyPages());
    // One image in any row is enough to apply. Row 0 must come back empty, which shows that the
    // removal reached the value too.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(dyn.m_Value.m_Bitmaps[n].m_strImageName, n == 5 ? "Glass" : "") << n;
    // Removing the last image leaves all sixteen rows empty, and only then is the page refused.
    page->SelectRow(5);
    page->OnRemove();
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please select a bitmap"}));
}

}  // namespace

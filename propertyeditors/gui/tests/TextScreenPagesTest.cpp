// The screen pages (events, security, limits) and the text-screen item pages (point
// attributes, fixed strings, text size, bitmaps, bar graphs, touch borders): what
// they show, refuse and write back, with a screenshot of each.
#include "PageTestSupport.h"

#include "database/KSImageRec.h"
#include "propertyeditors/gui/ScreenSettingsPages.h"
#include "propertyeditors/gui/TextScreenPages.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>

namespace {

using kstest::Find;

// isVisibleTo(root) asks whether the control would show if the sheet did, so the answer depends on
// what the page hid and not on whether the sheet itself is on screen.
bool Visible(QWidget* root, UINT id) { return Control(root, id)->isVisibleTo(root); }
// click() runs the button's handlers before it returns, so the effect can be checked on the next
// line. The id must belong to a button: the cast gives null for anything else, and the call would
// then crash.
void Click(QWidget* root, UINT id) { qobject_cast<QAbstractButton*>(Control(root, id))->click(); }

// Fixture for the item pages. It builds their SAttribData on the point context held by PageTest;
// each test then hangs its own item on the result through the pointer the page in question reads.
class TextScreenPageTest : public PageTest {
protected:
    SAttribData Attrib(EScreenType type)
    {
        SAttribData data;
        // The assignment goes through a base reference, so just the SCEPointData part is
        // overwritten and the item pointers keep their initial values. The screen type is set
        // afterwards so that the copy cannot replace it.
        static_cast<SCEPointData&>(data) = m_context;
        data.screenType = type;
        return data;
    }
};

// ---- Screen events ------------------------------------------------------------------

TEST_F(TextScreenPageTest, ScreenEventsBrowseScriptsAndWriteEveryRowBack)
{
    CScreenEventProp events;
    events.m_PointData = m_context;
    // The apostrophe is there for the browse filter checked below, where the panel name ends up
    // inside a quoted literal.
    events.m_PointData.panelName = "O'Brien";
    events.m_strScript[CScreenEventProp::eOnExit] = "Leave";
    events.m_strParameters[CScreenEventProp::eOnExit] = "1,2";
    auto sheet = Show({events.CreatePage()}, "Screen");
    Shoot(sheet.get(), "screen_event_page");
    // A script and its parameters sit in separate edits of one row: 23025 and 23053 belong to
    // eOnExit, while 23020 is the script of the first row, which was given nothing.
    EXPECT_EQ(Text(sheet.get(), 23025), "Leave");
    EXPECT_EQ(Text(sheet.get(), 23053), "1,2");
    EXPECT_EQ(Text(sheet.get(), 23020), "");

    // g_browse answers in place of the tag browser: answer is the result code, choice the tag
    // handed back, and calls records what was asked. It has to be set before the click, because
    // the browse runs inside it.
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Arrive";
    Click(sheet.get(), 23021);
    ASSERT_EQ(g_browse.calls.size(), 1u);
    EXPECT_EQ(g_browse.calls[0].title, "Select a script tag");
    // The quote in the name is doubled, O'Brien becoming 'O''Brien', as an SQL literal needs.
    // Undoubled, the literal would end after the O and the filter would be malformed.
    EXPECT_EQ(g_browse.calls[0].where, "PanelName='O''Brien'");
    EXPECT_EQ(g_browse.calls[0].order, "TagName ASC");
    EXPECT_EQ(g_browse.calls[0].recordClass, RUNTIME_CLASS(CKSScriptRec));
    EXPECT_EQ(g_browse.calls[0].flags, 1u);
    EXPECT_EQ(Text(sheet.get(), 23020), "Arrive");
    // A cancelled browse changes nothing.
    g_browse.answer = KSDB_BROWSE_CANCELLED;
    // The choice is still "Arrive" here, so the edit staying empty shows that the page goes by the
    // result code and not by the choice. The preset is the current text of that row's edit, which
    // is empty.
    Click(sheet.get(), 23065);
    EXPECT_EQ(g_browse.calls.back().preset, "");
    EXPECT_EQ(Text(sheet.get(), 23063), "");

    // 23056 holds the parameters of the third row and 23063 the script of the fourth, so these two
    // edits land in m_strParameters[2] and m_strScript[3].
    Type(sheet.get(), 23056, "x=1");
    Type(sheet.get(), 23063, "Expired");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(events.m_strScript[0], "Arrive");
    // eOnExit is index 1. The row was not touched, yet it passes through the edits like the others
    // and must come back unchanged.
    EXPECT_EQ(events.m_strScript[1], "Leave");
    EXPECT_EQ(events.m_strParameters[1], "1,2");
    EXPECT_EQ(events.m_strParameters[2], "x=1");
    EXPECT_EQ(events.m_strScript[3], "Expired");
    EXPECT_EQ(FindPropertyPage(RUNTIME_CLASS(CScreenEventProp))->helpId, 1521u);
}

// ---- Screen security ----------------------------------------------------------------

TEST_F(TextScreenPageTest, SecurityShowsWhatThePanelTypeOffers)
{
    // One row per panel type. Each flag is the expected visibility of one control or group of
    // controls on the security page.
    struct Case {
        int type;
        bool screenLevel, navigation, driveOuts, timeOut, pad, position;
    };
    // Four patterns occur. Types 0 and 1 offer navigation alone; 2, 4 and 11 add the screen level,
    // the drive-out switches and the time-out; 5 and 9 have the screen level and the pad; 10 has
    // these two and the position.
    const Case cases[] = {
        {0, false, true, false, false, false, false}, {1, false, true, false, false, false, false},
        {2, true, true, true, true, false, false},    {4, true, true, true, true, false, false},
        {5, true, false, false, false, true, false},  {9, true, false, false, false, true, false},
        {10, true, false, false, false, true, true},  {11, true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CZELSecurityProp security(static_cast<EScreenType>(c.type));
        auto sheet = Show({security.CreatePage()}, "Screen");
        // One type from each of the four patterns is enough for the screenshots, since types that
        // share a pattern show the same controls.
        if (c.type == 1 || c.type == 4 || c.type == 5 || c.type == 10)
            Shoot(sheet.get(), QString("security_page_type%1").arg(c.type));
        // The drive-out level is the one control here that has no column in the table, because all
        // the listed types show it.
        EXPECT_TRUE(Visible(sheet.get(), 18020));
        EXPECT_EQ(Visible(sheet.get(), 18022), c.screenLevel);
        EXPECT_EQ(Visible(sheet.get(), 23038), c.navigation);
        // The three drive-out controls come and go together; the id is streamed so that a failure
        // tells which of them differed.
        for (UINT id : {23047u, 23048u, 23058u})
            EXPECT_EQ(Visible(sheet.get(), id), c.driveOuts) << id;
        EXPECT_EQ(Visible(sheet.get(), 23061), c.timeOut);
        EXPECT_EQ(Visible(sheet.get(), 23016), c.pad);
        EXPECT_EQ(Visible(sheet.get(), 23143), c.position);
        EXPECT_EQ(Visible(sheet.get(), 23144), c.position);
    }
    EXPECT_EQ(FindPropertyPage(RUNTIME_CLASS(CZELSecurityProp))->helpId, 1509u);
}

TEST_F(TextScreenPageTest, SecurityWordComesBackPackedWithHiddenValuesKept)
{
    // Type 1: only the drive-out level and "Disable Navigation" are shown; the
    // screen level, the pad and the drive-out switches travel on unchanged.
    CZELSecurityProp security(EScreenType::eText20x4);
    // The word packs several fields: the drive-out level in bits 0 to 3 (2), the screen level in
    // bits 4 to 7 (5), the pad from bit 8 (0x200) and the drive-out switches (0x3000). Together
    // with bit 20 it is 0x103252.
    security.m_dwSecurity = 0x100000u | 0x3000u | 0x200u | 0x50u | 0x2u;
    security.m_dwDriveTimeOut = 45;
    auto sheet = Show({security.CreatePage()}, "Screen");
    EXPECT_EQ(Text(sheet.get(), 18020), "2");
    // "Disable Navigation" is 0x400, which is clear in the starting word, so the box opens
    // unticked and the click below sets it.
    EXPECT_FALSE(Checked(sheet.get(), 23038));
    Type(sheet.get(), 18020, "9");
    Click(sheet.get(), 23038);
    ASSERT_TRUE(sheet->ApplyPages());
    // The level goes from 2 to 9, 0x400 is added and the fields without a visible control are
    // carried over, which makes 0x3659. Building the word from the visible controls alone would
    // lose the 0x3250 part.
    EXPECT_EQ(security.m_dwSecurity, 0x3000u | 0x400u | 0x200u | 0x50u | 0x9u);  // bit 20 gone
    // The time-out is hidden for this type too, so the page has to hand back the 45 it was given.
    EXPECT_EQ(security.m_dwDriveTimeOut, 45u);

    // Type 10: levels, pad and position; no pad button ticked gives 0.
    CZELSecurityProp graphic(EScreenType::eGraphicCustom);
    // 0x300 matches none of the three buttons, so the page opens with no pad button ticked.
    graphic.m_dwSecurity = 0x3u << 8;  // a pad value no button stands for
    graphic.m_dwX = 640;
    graphic.m_dwY = 2000;
    auto sheet2 = Show({graphic.CreatePage()}, "Screen");
    for (UINT id : {23016u, 23017u, 23018u})
        EXPECT_FALSE(Checked(sheet2.get(), id));
    // 10 is 0xA and goes into bits 4 to 7, giving 0xA0. The drive-out level stays 0.
    Type(sheet2.get(), 18022, "10");
    Type(sheet2.get(), 23143, "12");
    ASSERT_TRUE(sheet2->ApplyPages());
    // The pad is visible on this type, so its field is rebuilt from the buttons and 0x300 becomes
    // 0. On type 1, where it was hidden, the old pad value survived.
    EXPECT_EQ(graphic.m_dwSecurity, 0xA0u);
    EXPECT_EQ(graphic.m_dwX, 12u);
    EXPECT_EQ(graphic.m_dwY, 2000u);
    // The sheet stays usable after an apply. Ticking 23018 adds 0x200 and the second apply gives
    // 0x2A0, with the level from the first one still in place.
    Click(sheet2.get(), 23018);
    ASSERT_TRUE(sheet2->ApplyPages());
    EXPECT_EQ(graphic.m_dwSecurity, 0xA0u | 0x200u);
}

TEST_F(TextScreenPageTest, SecurityRefusesNumbersOutOfRange)
{
    struct Case {
        UINT id;
        const char* typed;
        const char* message;
    };
    // Each row breaks one field: a level one above its maximum of 10, an empty level, and a
    // time-out one second above 3600. An empty edit is refused with the range message and is not
    // read as 0.
    const Case cases[] = {
        {18020, "11", "Please enter an integer between 0 and 10."},
        {18022, "", "Please enter an integer between 0 and 10."},
        {23061, "3601", "Please enter an integer between 0 and 3600."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Messages pile up in m_ui, so those of the previous row must go before exactly one can be
        // expected.
        m_ui.Clear();
        CZELSecurityProp security(EScreenType::eText40x4);
        // 0x15 is screen level 1 and drive-out level 5, both within range, so the typed value is
        // the sole reason for the refusal.
        security.m_dwSecurity = 0x15;
        security.m_dwDriveTimeOut = 30;
        auto sheet = Show({security.CreatePage()}, "Screen");
        Type(sheet.get(), c.id, c.typed);
        EXPECT_FALSE(sheet->ApplyPages());
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_EQ(m_ui.Texts()[0], c.message);
        // The word and the time-out are both checked, whichever field was wrong: a refused page
        // must not write back the fields that were valid.
        EXPECT_EQ(security.m_dwSecurity, 0x15u);
        EXPECT_EQ(security.m_dwDriveTimeOut, 30u);
    }
    // The spin arrows step the edit.
    CZELSecurityProp security(EScreenType::eText40x4);
    auto sheet = Show({security.CreatePage()}, "Screen");
    // 23062 is the spin box and 23061 the edit beside it. The time-out starts at 0, so five steps
    // leave "5" in the edit.
    Find<QSpinBox>(sheet.get(), "23062")->stepBy(5);
    EXPECT_EQ(Text(sheet.get(), 23061), "5");
}

// ---- Drive-out limits -----------------------------------------------------------------

TEST_F(TextScreenPageTest, LimitsAreStoredAsTyped)
{
    CDriveoutOptionsProp limits;
    limits.m_bDataWrite = 1;
    limits.m_fLowLimit = 0.5f;
    limits.m_fHighLimit = 100.0f;
    auto sheet = Show({limits.CreatePage()}, "Point");
    Shoot(sheet.get(), "limits_page");
    EXPECT_TRUE(Checked(sheet.get(), 23073));
    // Limits are shown without padding zeros: 0.5f as "0.5" and 100.0f as "100". The values used
    // in this test have exact float forms, so they can be compared with plain equality.
    EXPECT_EQ(Text(sheet.get(), 23074), "0.5");
    EXPECT_EQ(Text(sheet.get(), 23075), "100");
    Type(sheet.get(), 23074, "500");  // above the upper limit: kept as typed
    Type(sheet.get(), 23075, "-2.25");
    Click(sheet.get(), 23073);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(limits.m_bDataWrite, 0);
    // The lower limit of 500 is now above the upper one of -2.25 and the page accepts it: the two
    // are not compared with each other.
    EXPECT_EQ(limits.m_fLowLimit, 500.0f);
    EXPECT_EQ(limits.m_fHighLimit, -2.25f);

    // Text that is no number is refused with one message, and the -2.25 from the apply before
    // stays stored.
    Type(sheet.get(), 23075, "lots");
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(limits.m_fHighLimit, -2.25f);
}

TEST_F(TextScreenPageTest, ReadOnlyDisablesEveryControlOfTheScreenPages)
{
    CScreenEventProp events;
    CZELSecurityProp security(EScreenType::eText40x4);
    CDriveoutOptionsProp limits;
    // The three objects have different classes and are handled through their common base, which is
    // enough to set the access and create the page.
    for (CKSProperties* object : std::vector<CKSProperties*>{&events, &security, &limits}) {
        // The access is set before CreatePage, so that the page is built with it.
        object->SetAccess(1);
        auto sheet = Show({object->CreatePage()});
        // The ids are drawn from all three pages. A single page has just some of them, and the
        // null check below skips the rest.
        for (UINT id : {23020u, 23021u, 23064u, 18020u, 23047u, 23061u, 23073u, 23074u}) {
            if (QWidget* control = Control(sheet.get(), id))
                EXPECT_FALSE(control->isEnabled()) << id;
        }
    }
}

// ---- Point attributes ---------------------------------------------------------------

TEST_F(TextScreenPageTest, PointAttributesShowThePreview)
{
    SAttribData data = Attrib(EScreenType::eText40x4);
    // Width 10 and precision 2. The width counts the whole field, so the point and the two
    // decimals leave seven places for the integer part.
    CTagObjData item(CTagObjData::eValue, "Level", 0, 0, 10, 2);
    item.m_byLeadingZero = 1;
    // The page works on the test's own item through this pointer, so the item must outlive the
    // sheet. The results are read from it at the end.
    data.tagItem = &item;
    CAttribProp object(&data);
    auto sheet = Show({object.CreatePage()}, "Point");
    Shoot(sheet.get(), "point_attrib_page");
    QLabel* preview = Find<QLabel>(sheet.get(), "23066");
    // With leading zeros the preview is one 9 padded to the full width, 0000009.99, ten characters
    // in all. Without them the seven integer places are filled with nines.
    EXPECT_EQ(preview->text(), "0000009.99");
    Click(sheet.get(), 23008);
    EXPECT_EQ(preview->text(), "9999999.99");
    // Precision 0 drops the decimal point as well, so a width of 4 previews as four digits.
    Type(sheet.get(), 18032, "0");
    Type(sheet.get(), 18031, "4");
    EXPECT_EQ(preview->text(), "9999");
    // This ticks leading zeros again. With no decimals the preview stays "9999" and is not padded
    // to "0009".
    Click(sheet.get(), 23008);
    EXPECT_EQ(preview->text(), "9999");
    auto* attribute = Find<QComboBox>(sheet.get(), "18022");
    ASSERT_EQ(attribute->count(), 3);
    EXPECT_EQ(attribute->itemText(1), "Message");
    attribute->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // page listens to that signal, so it has to be sent by hand.
    emit attribute->activated(1);
    // A message previews as one M per character of width. Precision and leading zeros mean nothing
    // for text, so their controls are hidden.
    EXPECT_EQ(preview->text(), "MMMM");
    EXPECT_FALSE(Visible(sheet.get(), 18032));
    EXPECT_FALSE(Visible(sheet.get(), 23008));
    attribute->setCurrentIndex(2);
    emit attribute->activated(2);
    // The tag name preview is the real tag cut to the width: "Level" at width 4 gives "Leve".
    EXPECT_EQ(preview->text(), "Leve");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(item.m_eType, CTagObjData::eTagName);
    EXPECT_EQ(item.m_wWidth, 4);
    EXPECT_EQ(item.m_wPrecision, 0);
}

TEST_F(TextScreenPageTest, PointAttributeWidthsAndRefusals)
{
    struct Case {
        EScreenType type;
        CTagObjData::ETagType attribute;
        const char* width;
        const char* message;  // null: accepted
    };
    // The limit depends on both panel and attribute: on the 40 column panel a value may be 32 wide
    // but a message only 20, and on the 20 column panel a value stops at 20. Zero and an empty
    // edit have messages of their own.
    const Case cases[] = {
        {EScreenType::eText40x4, CTagObjData::eValue, "32", nullptr},
        {EScreenType::eText40x4, CTagObjData::eValue, "33", "The Width value must be less than 33"},
        {EScreenType::eText20x4, CTagObjData::eValue, "21", "The Width value must be less than 21"},
        {EScreenType::eText40x4, CTagObjData::eMessage, "21", "The Width value must be less than 21"},
        {EScreenType::eText40x4, CTagObjData::eTagName, "20", nullptr},
        {EScreenType::eText40x4, CTagObjData::eValue, "0", "The Width value must be more than 0"},
        {EScreenType::eText40x4, CTagObjData::eValue, "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        m_ui.Clear();
        SAttribData data = Attrib(c.type);
        // The item starts with width 5, right aligned and without leading zeros, so each of the
        // three edits below would change it if it were written back.
        CTagObjData item(c.attribute, "Level", 0, 0, 5, 1, COperationObj::eTag, CTagObjData::eRight);
        data.tagItem = &item;
        CAttribProp object(&data);
        auto sheet = Show({object.CreatePage()}, "Point");
        Type(sheet.get(), 18031, c.width);
        // Leading zeros and alignment are changed along with the width, so that a refusal can be
        // shown to hold back the valid edits as well.
        Click(sheet.get(), 23008);
        Click(sheet.get(), 23067);
        // A row without a message expects the apply to succeed; the others expect it to fail with
        // that one text.
        EXPECT_EQ(sheet->ApplyPages(), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(m_ui.Texts().size(), 1u);
            EXPECT_EQ(m_ui.Texts()[0], c.message);
            // A refused page leaves the caller's item as it was.
            EXPECT_EQ(item.m_wWidth, 5);
            EXPECT_EQ(item.m_byLeadingZero, 0);
            EXPECT_EQ(item.m_eAlign, CTagObjData::eRight);
        } else {
            EXPECT_EQ(item.m_wWidth, static_cast<WORD>(atoi(c.width)));
            EXPECT_EQ(item.m_eAlign, CTagObjData::eLeft);
        }
    }
    // An empty tag is refused first.
    m_ui.Clear();
    SAttribData data = Attrib(EScreenType::eText40x4);
    CTagObjData item;
    data.tagItem = &item;
    CAttribProp object(&data);
    auto sheet = Show({object.CreatePage()}, "Point");
    Type(sheet.get(), 18037, "");
    // The width of 0 would be refused as well. That only the message about the point appears shows
    // that the tag is checked first and that checking stops at the first error.
    Type(sheet.get(), 18031, "0");
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], "You have not chosen a point");
}

TEST_F(TextScreenPageTest, PointAttributesOnSmallPanelsAndOtherItems)
{
    // Types 0 and 1 hide the alignment and keep the item's.
    SAttribData data = Attrib(EScreenType::eText20x2);
    CTagObjData item(CTagObjData::eValue, "Pump", 0, 0, 1, 0, COperationObj::eTag, CTagObjData::eCentre);
    data.tagItem = &item;
    CAttribProp object(&data);
    auto sheet = Show({object.CreatePage()}, "Point");
    for (UINT id : {23067u, 23068u, 23069u})
        EXPECT_FALSE(Visible(sheet.get(), id));
    // With none of the alignment buttons on show, the page must not fall back to a default: the
    // centred item has to come back centred.
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(item.m_eAlign, CTagObjData::eCentre);

    // An item that is no point item opens empty, width 10, no attribute.
    SAttribData other = Attrib(EScreenType::eText40x4);
    // The item has a tag, a width of 3 and an attribute of its own, so the empty tag, the 10 and
    // the missing selection below show that the page took none of them.
    CTagObjData shaped(CTagObjData::eMessage, "Pump", 0, 0, 3);
    shaped.m_eOpCode = COperationObj::eText;
    other.tagItem = &shaped;
    CAttribProp otherObject(&other);
    auto sheet2 = Show({otherObject.CreatePage()}, "Point");
    EXPECT_EQ(Text(sheet2.get(), 18037), "");
    EXPECT_EQ(Text(sheet2.get(), 18031), "10");
    // -1 is Qt's index for a combo box with nothing selected.
    EXPECT_EQ(Find<QComboBox>(sheet2.get(), "18022")->currentIndex(), -1);
}

TEST_F(TextScreenPageTest, ChosenPointsSetWidthAndPrecision)
{
    SAttribData data = Attrib(EScreenType::eText40x4);
    CTagObjData item(CTagObjData::eValue, "Pump", 0, 0, 3, 0);
    data.tagItem = &item;
    CAttribProp object(&data);
    CTouchBorderProp next;  // a second page, so that Finish follows the rule
    // The Finish rule needs a wizard, so the sheet is built directly here. The point page comes
    // first and is the one the ids below refer to.
    auto sheet = std::make_unique<CKSQtSheet>(CKSQtSheet::Kind::Wizard, "New point item",
                                              std::vector<CKSPage*>{object.CreatePage(), next.CreatePage()}, nullptr, 0);
    sheet->show();
    QApplication::processEvents();
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Level";  // a float
    Click(sheet.get(), 18007);
    ASSERT_EQ(g_browse.calls.size(), 1u);
    EXPECT_EQ(g_browse.calls[0].title, "Point Browser");
    EXPECT_EQ(g_browse.calls[0].where, "PanelName='Line 4'");
    // A float sets width 7 and precision 2, replacing the 3 and 0 the item came with.
    EXPECT_EQ(Text(sheet.get(), 18031), "7");
    EXPECT_EQ(Text(sheet.get(), 18032), "2");
    g_browse.choice = "Count";  // 8 bit unsigned: unchanged
    // 9 is typed first so that a width set by the chosen point would be noticed. It stays 9, and
    // the precision stays at the 2 left by the float.
    Type(sheet.get(), 18031, "9");
    Click(sheet.get(), 18007);
    EXPECT_EQ(Text(sheet.get(), 18031), "9");
    EXPECT_EQ(Text(sheet.get(), 18032), "2");

    // "<": the point wizard gets the text screen's context.
    g_wizard.answer = 0;
    // g_wizard plays the point wizard in the way g_browse plays the browser: with answer 0 the
    // page takes newTag as its new tag and adjusts the width to that point.
    g_wizard.newTag = "Pump";
    Click(sheet.get(), 18038);
    ASSERT_EQ(g_wizard.calls.size(), 1u);
    // The wizard is handed the tag now in the edit, "Count" from the last browse, and not the
    // "Pump" the item was opened with.
    EXPECT_EQ(g_wizard.calls[0].tag, "Count");
    EXPECT_EQ(g_wizard.calls[0].panel, "Line 4");
    EXPECT_EQ(g_wizard.calls[0].screenType, EScreenType::eText40x4);
    EXPECT_EQ(Text(sheet.get(), 18037), "Pump");
    EXPECT_EQ(Text(sheet.get(), 18031), "1");  // a bit

    // Finish follows the tag.
    Type(sheet.get(), 18037, "");
    EXPECT_FALSE(sheet->GetButton(ID_WIZFINISH)->isEnabled());
    Type(sheet.get(), 18037, "X");
    EXPECT_TRUE(sheet->GetButton(ID_WIZFINISH)->isEnabled());
}

// ---- Fixed strings --------------------------------------------------------------------

TEST_F(TextScreenPageTest, EveryByteOfAFixedStringSurvivesOpenOkAndSave)
{
    for (EScreenType type : {EScreenType::eText20x4, EScreenType::eText40x8, EScreenType::eText30x16}) {
        SPanelInfo panel;
        panel.SetPanelType(type);
        const int columns = panel.m_nColumns;
        // The codes 32 to 255 are taken in pieces one panel line wide, so that each string fits.
        // With 20 columns the pieces start at 32, 52 and so on up to 252, and the last holds four
        // characters.
        for (int first = 32; first <= 255; first += columns) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(type) << " from " << first);
            CString display;
            for (int c = first; c < std::min(first + columns, 256); ++c)
                display += static_cast<char>(c);
            // A string read back from a panel: its codes are what the panel holds.
            CString panelText;
            // The panel codes mirror the display codes, 32 becoming 255 and 65 becoming 222. As
            // each pair adds up to 287, an odd number, no code equals its partner. The unsigned
            // cast keeps codes above 127 from turning negative.
            for (int i = 0; i < display.GetLength(); ++i)
                panelText += static_cast<char>(255 - static_cast<unsigned char>(display[i]) + 32);
            CZELTextProp object(&panel);
            object.TextDisplay = display;
            object.TextPanel = panelText;
            object.m_nAlign = 2;
            auto sheet = Show({object.CreatePage()}, "Text");
            // Nothing was typed, so the page must return the stored panel codes. Translating the
            // display text afresh would replace the mirrored codes and fail the comparison.
            ASSERT_TRUE(sheet->ApplyPages());
            EXPECT_EQ(object.TextDisplay, display);
            EXPECT_EQ(object.TextPanel, panelText);

            // The same bytes then go through an archive and back, so that saving and loading are
            // held to the same rule as the page.
            CTextObjData item(object.TextDisplay, 0, 0, COperationObj::eText, CTextObjData::eRight, object.TextPanel);
            auto read = screentest::LoadObject(screentest::ArchiveObject(&item));
            auto* text = dynamic_cast<CTextObjData*>(read.get());
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->m_strTextDisplay, display);
            EXPECT_EQ(text->m_strTextPanel, panelText);
        }
    }
}

// Typed text is kept twice: TextDisplay in the Windows code page and TextPanel in the codes of the
// panel type, where one character can have a different code on each.
TEST_F(TextScreenPageTest, TypedTextIsStoredInThePanelsCodes)
{
    struct Case {
        EScreenType type;
        const char* name;
        unsigned char degree;
    };
    const Case cases[] = {
        {EScreenType::eText20x4, "type1", 0xDF},
        {EScreenType::eText40x8, "type4", 0xF8},
        {EScreenType::eGraphic320, "type6", 0xB0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPanelInfo panel;
        panel.SetPanelType(c.type);
        CZELTextProp object(&panel);
        auto sheet = Show({object.CreatePage()}, "Text");
        Shoot(sheet.get(), QString("fixed_string_page_%1").arg(c.name));
        // The list of single symbols is hidden on the graphic type and 23070 on the 20x4 panel;
        // the 40x8 panel shows both.
        EXPECT_EQ(Visible(sheet.get(), 23126), c.type != EScreenType::eGraphic320);
        EXPECT_EQ(Visible(sheet.get(), 23070), c.type != EScreenType::eText20x4);
        Type(sheet.get(), 18017, QString::fromUtf8("25\u00B0C"));
        ASSERT_TRUE(sheet->ApplyPages());
        // The literal is split after \xB0 because C is a hex digit and would otherwise be read as
        // part of the escape.
        EXPECT_EQ(object.TextDisplay, CString("25\xB0" "C"));
        // Only the degree sign differs between the panels; the digits and the C keep their codes.
        EXPECT_EQ(object.TextPanel, CString("25") + CString(static_cast<char>(c.degree)) + "C");
    }
    // The within-text list appends its character.
    SPanelInfo panel;
    panel.SetPanelType(EScreenType::eText40x8);
    CZELTextProp object(&panel);
    object.TextDisplay = "A";
    object.TextPanel = "A";
    auto sheet = Show({object.CreatePage()}, "Text");
    auto* within = Find<QListWidget>(sheet.get(), "23124");
    ASSERT_EQ(within->count(), 52);
    auto* page = static_cast<CDialogFixedString*>(object.GetPage());
    // The slot is called directly with the list item, which avoids having to simulate the mouse.
    page->AddSymbolWithinText(within->item(0));  // ¢
    ASSERT_TRUE(sheet->ApplyPages());
    // The symbol is added behind the existing text in both strings, as 0xA2 for display and 0x9B
    // for the panel, and the stored A stays in front.
    EXPECT_EQ(object.TextDisplay, "A\xA2");
    EXPECT_EQ(object.TextPanel, "A\x9B");
}

TEST_F(TextScreenPageTest, SingleSymbolsAndClear)
{
    SPanelInfo panel;
    panel.SetPanelType(EScreenType::eText20x4);
    // The object outlives both sheets below, so the second one opens with what the first stored.
    CZELTextProp object(&panel);
    {
        auto sheet = Show({object.CreatePage()}, "Text");
        auto* single = Find<QListWidget>(sheet.get(), "23126");
        ASSERT_EQ(single->count(), 14);
        auto* page = static_cast<CDialogFixedString*>(object.GetPage());
        page->ChooseSingleSymbol(single->item(2));  // alpha
        // In symbol mode the text edit 18017 gives way to the symbol display 18018, and the
        // within-text list is disabled, since the symbol stands alone.
        EXPECT_TRUE(page->InSymbolMode());
        EXPECT_FALSE(Visible(sheet.get(), 18017));
        EXPECT_TRUE(Visible(sheet.get(), 18018));
        EXPECT_FALSE(Control(sheet.get(), 23124)->isEnabled());
        ASSERT_TRUE(sheet->ApplyPages());
        // Alpha is stored as a single byte in each string: 0x87 for display and 0xE0 for the
        // panel.
        EXPECT_EQ(object.TextDisplay, "\x87");
        EXPECT_EQ(object.TextPanel, "\xE0");
    }
    {
        auto sheet = Show({object.CreatePage()}, "Text");
        Shoot(sheet.get(), "fixed_string_page_symbol");
        auto* page = static_cast<CDialogFixedString*>(object.GetPage());
        EXPECT_TRUE(page->InSymbolMode());
        // Reopening has to recognise the stored symbol: the mode is entered again, row 2 is
        // selected and the box shows a real Greek alpha, not the double dagger that 0x87 is in the
        // Windows code page.
        EXPECT_EQ(Find<QListWidget>(sheet.get(), "23126")->currentRow(), 2);
        EXPECT_EQ(Text(sheet.get(), 18018), QString(QChar(0x03B1)));
        // Clear leaves symbol mode and brings back an empty text edit. Applying that is refused,
        // so the stored symbol outlasts the clearing.
        Click(sheet.get(), 23021);
        EXPECT_FALSE(page->InSymbolMode());
        EXPECT_EQ(Text(sheet.get(), 18017), "");
        EXPECT_FALSE(sheet->ApplyPages());
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_EQ(m_ui.Texts()[0], "Please enter some text.");
        EXPECT_EQ(object.TextPanel, "\xE0");
    }
}

// Panel types without symbol lists take a stored one-character 0x87 as text:
// the text box shows it and it is edited as any text.
TEST_F(TextScreenPageTest, AStoredDoubleDaggerIsTextWhereThereAreNoSymbolLists)
{
    // Neither type has symbol lists, so 0x87 keeps its meaning from the Windows code page, the
    // double dagger U+2021, both when shown and when typed.
    for (const EScreenType type : {EScreenType::eText30x16, EScreenType::eText53x30}) {
        SCOPED_TRACE(static_cast<int>(type));
        SPanelInfo panel;
        panel.SetPanelType(type);
        CZELTextProp object(&panel);
        object.TextDisplay = "\x87";
        object.TextPanel = "\x87";
        {
            auto sheet = Show({object.CreatePage()}, "Text");
            auto* page = static_cast<CDialogFixedString*>(object.GetPage());
            EXPECT_FALSE(page->InSymbolMode());
            EXPECT_TRUE(Visible(sheet.get(), 18017));
            EXPECT_FALSE(Visible(sheet.get(), 18018));
            EXPECT_EQ(Text(sheet.get(), 18017), QString(QChar(0x2021)));
            ASSERT_TRUE(sheet->ApplyPages());
            EXPECT_EQ(object.TextDisplay, "\x87");
            EXPECT_EQ(object.TextPanel, "\x87");
        }
        auto sheet = Show({object.CreatePage()}, "Text");
        Type(sheet.get(), 18017, QString::fromUtf8("\u2021 1"));
        ASSERT_TRUE(sheet->ApplyPages());
        // The space after \x87 ends the escape, so this literal needs no split. Both strings hold
        // the same three bytes, as these panels use the display codes for them.
        EXPECT_EQ(object.TextDisplay, "\x87 1");
        EXPECT_EQ(object.TextPanel, "\x87 1");
    }
}

TEST_F(TextScreenPageTest, TextSizeOffersOneEntryPerRow)
{
    SPanelInfo panel;
    panel.SetPanelType(EScreenType::eText40x8);
    CFontSizeProperties object(&panel);
    // Sizes count from 1 and list entries from 0: size 3 opens at index 2, and index 5 is stored
    // as size 6.
    object.m_nSize = 3;
    auto sheet = Show({object.CreatePage()}, "Text");
    Shoot(sheet.get(), "text_size_page");
    auto* size = Find<QComboBox>(sheet.get(), "18052");
    // The panel has eight rows, hence eight entries, x01 to x08.
    ASSERT_EQ(size->count(), 8);
    EXPECT_EQ(size->itemText(0), "x01");
    EXPECT_EQ(size->itemText(7), "x08");
    EXPECT_EQ(size->currentIndex(), 2);
    auto* page = static_cast<CDialogTextSize*>(object.GetPage());
    // PreviewFont takes the list index, not the size. The font grows with it, and the sample label
    // uses the font of the current entry, index 2.
    EXPECT_GT(page->PreviewFont(1).pixelSize(), page->PreviewFont(0).pixelSize());
    EXPECT_EQ(Find<QLabel>(sheet.get(), "18053")->font().pixelSize(), page->PreviewFont(2).pixelSize());
    size->setCurrentIndex(5);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_nSize, 6);
}

// ---- Bitmaps, bar graphs, touch borders -------------------------------------------------

TEST_F(TextScreenPageTest, StaticBitmapTakesTheImageOrRefusesSilently)
{
    CStaticBitmapObjData item("Logo");
    SAttribData data = Attrib(EScreenType::eText40x8);
    data.staticBitmapItem = &item;
    CStaticTBitmapProp object;
    // Construct passes the caller's data to an object made without arguments. It comes before
    // CreatePage so that the page can show the item's image tag.
    object.Construct(&data);
    auto sheet = Show({object.CreatePage()}, "Bitmap");
    Shoot(sheet.get(), "static_bitmap_page");
    EXPECT_EQ(Text(sheet.get(), 23028), "Logo");
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Badge";
    Click(sheet.get(), 23021);
    ASSERT_EQ(g_browse.calls.size(), 1u);
    EXPECT_EQ(g_browse.calls[0].title, "Image Browser");
    EXPECT_EQ(g_browse.calls[0].recordClass, RUNTIME_CLASS(CKSImageRec));
    // The browser opens with the image now in the edit as its preset, and the choice then replaces
    // it.
    EXPECT_EQ(g_browse.calls[0].preset, "Logo");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_strImageTag, "Badge");
    Type(sheet.get(), 23028, "");
    // An empty image tag blocks the apply without a message, and the object keeps the "Badge"
    // stored by the apply before.
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_TRUE(m_ui.Texts().empty());
    EXPECT_EQ(object.m_strImageTag, "Badge");
}

TEST_F(TextScreenPageTest, DynamicBitmapMakesTwoStateItems)
{
    CDynamicBitmapObjData item("Pump");
    // The item carries one image per state of the point: value 0 shows "Off" and value 1 shows
    // "On". They fill the edits 23024 and 23025.
    item.AddItem("Off", 0);
    item.AddItem("On", 1);
    SAttribData data = Attrib(EScreenType::eText40x8);
    data.dynamicBitmapItem = &item;
    CDynamicTBitmapProp object;
    object.Construct(&data);
    auto sheet = Show({object.CreatePage()}, "Bitmap");
    Shoot(sheet.get(), "dynamic_bitmap_page");
    EXPECT_EQ(Text(sheet.get(), 23020), "Pump");
    EXPECT_EQ(Text(sheet.get(), 23024), "Off");
    EXPECT_EQ(Text(sheet.get(), 23025), "On");
    Type(sheet.get(), 23025, "");
    EXPECT_FALSE(sheet->ApplyPages());
    // The list is made by a successful apply only, so after a refusal there is none for a caller
    // to pick up.
    EXPECT_EQ(object.m_pItems, nullptr);
    EXPECT_TRUE(m_ui.Texts().empty());

    Type(sheet.get(), 23025, "Running");
    ASSERT_TRUE(sheet->ApplyPages());  // Next
    // A wizard applies the page on Next and again on Finish. The second apply must replace the
    // list and not add to it, or there would be four items instead of two.
    ASSERT_TRUE(sheet->ApplyPages());  // then Finish
    // The test takes over the list the page made and deletes it at the end.
    std::unique_ptr<CDynItemList> items(object.m_pItems);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetHead()->m_strBitmap, "Off");
    EXPECT_EQ(items->GetTail()->m_strBitmap, "Running");
    EXPECT_EQ(items->GetTail()->m_nValue, 1);
    EXPECT_EQ(object.m_strPointTag, "Pump");

    g_wizard.answer = 0;
    g_wizard.newTag = "Valve";
    Click(sheet.get(), 23023);
    ASSERT_EQ(g_wizard.calls.size(), 1u);
    EXPECT_EQ(g_wizard.calls[0].screenType, EScreenType::eText40x8);
    EXPECT_EQ(Text(sheet.get(), 23020), "Valve");
    // After a cancelled browse the edit keeps the "Running" typed earlier.
    g_browse.answer = KSDB_BROWSE_CANCELLED;
    Click(sheet.get(), 23027);
    EXPECT_EQ(g_browse.calls.back().title, "Image Browser");
    EXPECT_EQ(Text(sheet.get(), 23025), "Running");
}

TEST_F(TextScreenPageTest, BarGraphStyleBorderAndPoint)
{
    CTouchBargraphProp object;
    // Style 0 belongs to the second button, 23050, so the first one opens unticked.
    object.m_nBarStyle = 0;
    object.m_bShowBorder = 1;
    SAttribData data = Attrib(EScreenType::eText40x8);
    object.Construct(&data);
    auto sheet = Show({object.CreatePage()}, "Bar Graph");
    Shoot(sheet.get(), "bar_graph_page");
    EXPECT_FALSE(Checked(sheet.get(), 23049));
    EXPECT_TRUE(Checked(sheet.get(), 23050));
    EXPECT_TRUE(Checked(sheet.get(), 23051));
    // No point has been given yet, so the page is refused with a message, unlike the bitmap pages,
    // which refuse silently.
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_EQ(m_ui.Texts()[0], "You have not chosen a point");
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Level";
    Click(sheet.get(), 23021);
    EXPECT_EQ(Text(sheet.get(), 23020), "Level");
    Click(sheet.get(), 23049);
    Click(sheet.get(), 23051);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_strPointTag, "Level");
    // The first button is stored as 3, not as 1. The border box was ticked on opening, so its
    // click stores 0.
    EXPECT_EQ(object.m_nBarStyle, 3);
    EXPECT_EQ(object.m_bShowBorder, 0);
    sheet.reset();  // a new page replaces the object's page
    // Any style other than 0 opens with the first button.
    object.m_nBarStyle = 7;
    sheet = Show({object.CreatePage()}, "Bar Graph");
    EXPECT_TRUE(Checked(sheet.get(), 23049));
    sheet.reset();
    // Access is set on the object before its next page is created; the point edit and the border
    // box then both open disabled.
    object.SetAccess(1);
    sheet = Show({object.CreatePage()}, "Bar Graph");
    EXPECT_FALSE(Control(sheet.get(), 23020)->isEnabled());
    EXPECT_FALSE(Control(sheet.get(), 23051)->isEnabled());
}

TEST_F(TextScreenPageTest, TouchBorderStyle)
{
    CTouchBorderProp object;
    // The style is the index in the list: 0 opens at "Show border", and choosing the second entry
    // stores 1.
    object.m_byBorderStyle = 0;
    auto sheet = Show({object.CreatePage()}, "Touch style");
    Shoot(sheet.get(), "touch_border_page");
    auto* style = Find<QComboBox>(sheet.get(), "23076");
    EXPECT_EQ(style->currentText(), "Show border");
    style->setCurrentIndex(1);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_byBorderStyle, 1);
    EXPECT_EQ(FindPropertyPage(RUNTIME_CLASS(CTouchBorderProp))->helpId, 1118u);
}

}  // namespace

// The external address page against the ZEL drive driver: table choice, scrolling,
// validation and its messages, and the defaulted address.
#include "protocolinfo/gui/ExternalFormatPage.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/DalmireStrings.h"
#include "qtui/HostWindow.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

using kstest::Find;

// Drivers go through DeleteProtocolInfo rather than a plain delete, because the object's code
// lives in a library that has to be let go after the object is gone.
struct DriverDeleter {
    void operator()(CProtocolInfo* driver) const { DeleteProtocolInfo(driver); }
};
using DriverPtr = std::unique_ptr<CProtocolInfo, DriverDeleter>;

class ExternalFormatPageTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use m_driver
    // without checking it again.
    void SetUp() override
    {
        kstest::App();
        // The last argument overwrites an inherited value, so a test does not touch the real
        // registry folder. The temporary folder is a member and goes away with the fixture.
        setenv("KS_REGISTRY_DIR", m_registry.path().toUtf8().constData(), 1);
#ifdef KS_TEST_DRIVER_OUTPUT_DIR
        // With 0 as the last argument, a KS_DRIVER_DIR already set in the environment wins over
        // the build's output folder.
        setenv("KS_DRIVER_DIR", KS_TEST_DRIVER_OUTPUT_DIR, 0);
#endif
        RegisterDalmirePages();
        CString name("Ossaret.dll");
        m_driver.reset(CProtocolInfo::CreateProtocolInfo(&name));
        ASSERT_NE(m_driver, nullptr);
    }
    // The page of the object in a shown sheet.
    std::unique_ptr<CKSQtSheet> Show(CExternalFormatProperties& object)
    {
        // The sheet is opened with show(), which returns at once even though its kind is Modal, so
        // the test can go on to work its controls. The tests declare the object before the sheet,
        // so the sheet is destroyed first.
        auto sheet = std::make_unique<CKSQtSheet>(CKSQtSheet::Kind::Modal, "Point", std::vector<CKSPage*>{object.CreatePage()},
                                                  nullptr, 0);
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }
    // The cast is unchecked. It holds because Show puts the external address page at index 0.
    static CExternalFormatProp* Page(CKSQtSheet& sheet) { return static_cast<CExternalFormatProp*>(sheet.GetPage(0)); }
    // Controls are found by their decimal ID as object name. The last cast is not tested for null,
    // so the ID must belong to a label, line edit, combo box or plain text edit.
    static QString Text(QWidget* root, UINT id)
    {
        QWidget* control = Find<QWidget>(root, QString::number(id));
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->currentText();
        return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
    }
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand. The table must be in the list, since findText gives -1 for an unknown text.
    static void ChooseTable(QWidget* root, const char* table)
    {
        auto* combo = Find<QComboBox>(root, "22000");
        combo->setCurrentIndex(combo->findText(table));
        emit combo->activated(combo->currentIndex());
    }
    // This enters the address and presses Validate. A test of text that was typed but not
    // validated has to set the line edit itself.
    static void Type(QWidget* root, const char* address)
    {
        Find<QLineEdit>(root, "22006")->setText(address);
        kstest::Click(root, "22015");
    }

    // Members are destroyed in reverse order: m_scope holds on to m_ui and so must come after it,
    // and the driver outlives both.
    QTemporaryDir m_registry;
    DriverPtr m_driver;
    ScriptedUiServices m_ui;
    UiServicesScope m_scope{m_ui};
};

TEST_F(ExternalFormatPageTest, ShowsTheAddressTableOffsetAndDescription)
{
    // Without a SetOptions call, an object made this way hides the address field and its button,
    // and the address is read from label 22022. Tests that type an address call SetOptions first.
    CExternalFormatProperties object("F07", m_driver.get(), 1, "Protocols.chm", 10005);
    EXPECT_EQ(object.m_strTable, "F Table");
    auto sheet = Show(object);
    EXPECT_EQ(Text(sheet.get(), 22000), "F Table");
    EXPECT_EQ(Text(sheet.get(), 22016), "07");
    EXPECT_EQ(Text(sheet.get(), 22022), "F07");
    // isHidden is true for a control that was itself hidden, whereas isVisible would also be false
    // merely because a parent is not on screen.
    EXPECT_TRUE(Find<QWidget>(sheet.get(), "22006")->isHidden());
    EXPECT_TRUE(Find<QWidget>(sheet.get(), "22015")->isHidden());
    CString description;
    CString table("F Table");
    m_driver->FormatTableDefinition(&table, description);
    // The driver ends its lines with CR LF while the text control returns bare line feeds, so the
    // expected text is converted before comparing.
    EXPECT_EQ(Text(sheet.get(), 22008), QString(description.GetString()).replace("\r\n", "\n"));
    auto* bar = Find<QScrollBar>(sheet.get(), "22014");
    EXPECT_EQ(Page(*sheet)->GetScrollMaximum(), 42);
    EXPECT_EQ(Page(*sheet)->GetScrollPage(), 5);  // 42 / 10, rounded up
    EXPECT_EQ(bar->value(), 7);
    EXPECT_TRUE(m_ui.Texts().empty());
    kstest::SaveScreenshot(sheet.get(), KS_TEST_BINARY_DIR, "external_address_shown");

    // The sheet's Help asks the host for the page's context.
    struct Host : CHostWindow {
        LRESULT OnRegisteredMessage(UINT message, WPARAM, LPARAM lParam) override
        {
            if (message == NMLAUNCHHELP)
                context = lParam;
            return 0;
        }
        LPARAM context = 0;
    } host;
    // The host is a local object, so it is unregistered before it goes out of scope. Events are
    // processed first, so that a queued help message still finds it.
    AfxSetMainHostWindow(&host);
    kstest::Click(sheet.get(), "9");
    QApplication::processEvents();
    AfxSetMainHostWindow(nullptr);
    EXPECT_EQ(host.context, 10005);
}

TEST_F(ExternalFormatPageTest, AnInvalidAddressIsDefaultedWithOneWarning)
{
    struct Case { const char* address; bool warned; };
    const Case cases[] = {{"F43", true}, {"Z01", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        m_ui.Clear();
        CExternalFormatProperties object(c.address, m_driver.get(), 1, nullptr, 0);
        EXPECT_FALSE(object.UpdateAddress(c.address));
        // The refused address is given a second time on purpose. The count below covers the
        // constructor, both calls and the page, so a warning repeated in one of them would make it
        // 2.
        object.UpdateAddress(c.address);
        auto sheet = Show(object);
        EXPECT_EQ(Text(sheet.get(), 22000), "F Table");
        EXPECT_EQ(Text(sheet.get(), 22022), "F00");
        EXPECT_EQ(m_ui.Texts().size(), c.warned ? 1u : 0u);
        if (c.warned)
            EXPECT_EQ(m_ui.Texts()[0], DalmireString(IDS_ADDRESS_DEFAULTED));
        EXPECT_TRUE(Page(*sheet)->IsModified());  // the defaults can be applied
        EXPECT_TRUE(sheet->GetButton(ID_APPLY_NOW)->isEnabled());
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(object.m_strAddress, "F00");
        EXPECT_EQ(object.m_Advice, OFFSET_ADVICE::Usable);
    }
}

TEST_F(ExternalFormatPageTest, ChoosingATableKeepsTheOffsetWhenItFits)
{
    struct Case { const char* address; const char* table; const char* expected; };
    // An offset that does not fit falls back to the new table's first offset, not to the nearest
    // end: 42 becomes P01 and 47 becomes F00. An offset that fits, such as 07, is kept.
    const Case cases[] = {
        {"F07", "E Table", "E07"},
        {"F42", "P Table", "P01"},  // 42 is past P's last offset
        {"F00", "E Table", "E01"},  // E starts at 1
        {"E47", "F Table", "F00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CExternalFormatProperties object(c.address, m_driver.get(), 1, nullptr, 0);
        object.SetOptions(0);
        auto sheet = Show(object);
        ChooseTable(sheet.get(), c.table);
        EXPECT_EQ(Text(sheet.get(), 22006), c.expected);
        // The choice has so far been checked in the page's address field; applying is what must
        // carry it into the object's address and table.
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(object.m_strAddress, c.expected);
        EXPECT_EQ(object.m_strTable, c.table);
    }
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(ExternalFormatPageTest, ScrollingStaysInsideTheTable)
{
    struct Case { const char* start; QAbstractSlider::SliderAction action; int thumb; const char* expected; };
    // Steps stop at the ends: 3 - 5 gives 00 and 40 + 5 gives 42. With a page of 5 the thumb
    // cannot go past 38, so dragging it there means 42; offsets 38 to 41 are reached by stepping,
    // not by dragging. The thumb column counts for SliderMove alone.
    const Case cases[] = {
        {"F42", QAbstractSlider::SliderSingleStepAdd, 0, "F42"},
        {"F00", QAbstractSlider::SliderSingleStepSub, 0, "F00"},
        {"F10", QAbstractSlider::SliderSingleStepAdd, 0, "F11"},
        {"F00", QAbstractSlider::SliderPageStepAdd, 0, "F05"},
        {"F03", QAbstractSlider::SliderPageStepSub, 0, "F00"},
        {"F40", QAbstractSlider::SliderPageStepAdd, 0, "F42"},
        {"F00", QAbstractSlider::SliderMove, 20, "F20"},
        {"F00", QAbstractSlider::SliderMove, 38, "F42"},  // the last page runs to the end
        {"F20", QAbstractSlider::SliderToMaximum, 0, "F42"},
        {"F20", QAbstractSlider::SliderToMinimum, 0, "F00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " action " << c.action);
        CExternalFormatProperties object(c.start, m_driver.get(), 1, nullptr, 0);
        auto sheet = Show(object);
        auto* bar = Find<QScrollBar>(sheet.get(), "22014");
        if (c.action == QAbstractSlider::SliderMove) {
            // The handler is passed just the action and no position, so the thumb has to be in
            // place before the call.
            bar->setSliderPosition(c.thumb);
            Page(*sheet)->OnHScroll(QAbstractSlider::SliderMove);
        } else {
            // Triggering the action on the bar also tests that the bar's signal is connected to
            // the page.
            bar->triggerAction(c.action);
        }
        EXPECT_EQ(Text(sheet.get(), 22022), c.expected);
        // The thumb's last place is the maximum less one page (42 - 5 + 1).
        EXPECT_EQ(bar->sliderPosition(), std::min(QString(c.expected).mid(1).toInt(), 38));
    }
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(ExternalFormatPageTest, ABadAddressShowsTheDriversTextAndKeepsThePage)
{
    struct Case { DWORD options; const char* typed; const char* message; };
    // The case table stores raw pointers, so this string must stay alive as long as the cases do.
    const CString otherTable = DalmireString(IDS_ADDRESS_OTHER_TABLE);
    // The four refusals differ in kind: an offset past the end, a table the current model lacks
    // (model 3 does have J), a malformed number, and a valid address whose table is not the fixed
    // one.
    const Case cases[] = {
        {0, "F43", "The offset specified is out of range, the valid range is 00-42 for the selected table"},
        {0, "J10", "The table J is not valid on the device QDR Inverter"},
        {0, "Fx1", "The offset specified has a decimal component which is not a valid decimal number"},
        {CExternalFormatProperties::OPT_TABLE_FIXED, "E05", otherTable.GetString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_ui.Clear();
        CExternalFormatProperties object("F07", m_driver.get(), 1, nullptr, 0);
        object.SetOptions(c.options);
        auto sheet = Show(object);
        EXPECT_EQ(Find<QWidget>(sheet.get(), "22000")->isEnabled(), c.options == 0);
        Type(sheet.get(), c.typed);
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_EQ(m_ui.Texts()[0], c.message);
        // The sheet's own focusWidget is asked because it gives the focused child even when the
        // window is not active.
        EXPECT_EQ(sheet->focusWidget(), Find<QWidget>(sheet.get(), "22006"));
        EXPECT_EQ(Text(sheet.get(), 22000), "F Table");
        EXPECT_EQ(Text(sheet.get(), 22016), "07");
        // OK does not take the refused address either.
        EXPECT_FALSE(sheet->ApplyPages());
        // The refused text was still in the field when the pages were applied, so this shows that
        // a failed apply leaves the object as it was.
        EXPECT_EQ(object.m_strAddress, "F07");
    }
}

TEST_F(ExternalFormatPageTest, ValidatedOrTypedAddressesAreApplied)
{
    CExternalFormatProperties object("F07", m_driver.get(), 1, nullptr, 0);
    object.SetOptions(0);
    auto sheet = Show(object);
    Type(sheet.get(), "M05");
    EXPECT_EQ(Text(sheet.get(), 22000), "M Table");
    EXPECT_EQ(Text(sheet.get(), 22016), "05");
    kstest::SaveScreenshot(sheet.get(), KS_TEST_BINARY_DIR, "external_address_typed");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_strAddress, "M05");
    // The advice informs but does not block: M05 is applied as ReadOnly and H17 below as Excluded,
    // both without a message.
    EXPECT_EQ(object.m_Advice, OFFSET_ADVICE::ReadOnly);

    // Typed without Validate: taken at OK rather than silently dropped.
    Find<QLineEdit>(sheet.get(), "22006")->setText("H17");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object.m_strAddress, "H17");
    EXPECT_EQ(object.m_strTable, "H Table");
    EXPECT_EQ(object.m_Advice, OFFSET_ADVICE::Excluded);
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(ExternalFormatPageTest, FromTableAndOffsetTheTableIsFixed)
{
    CString table("E Table");
    // This is a copy, so adding to it leaves the driver's own table definition alone. E starts at
    // 1, and 1 + 9 gives E10.
    CKSLocation offset(*m_driver->GetFirstValidOffset(&table));
    offset += 9;
    CExternalFormatProperties object(&offset, &table, m_driver.get(), nullptr, 0);
    EXPECT_EQ(object.m_strAddress, "E10");
    EXPECT_EQ(object.m_dwOptions, CExternalFormatProperties::OPT_TABLE_FIXED);
    auto sheet = Show(object);
    EXPECT_FALSE(Find<QWidget>(sheet.get(), "22000")->isEnabled());
    EXPECT_TRUE(m_ui.Texts().empty());

    // This location starts at 0 and so does not share E's range, which starts at 1. The object
    // replaces it with the table's first offset and records that in m_bDefaulted.
    CKSLocation foreign(TableOffsetRange{0, 9999}, KSLocationDescriptor{1, RADIX_HEXADECIMAL, 4, 1});
    CExternalFormatProperties defaulted(&foreign, &table, m_driver.get(), nullptr, 0);
    EXPECT_EQ(defaulted.m_strAddress, "E01");
    EXPECT_EQ(defaulted.m_bDefaulted, 1);
}

// A driver with one table of 65,535 offsets.
class CWideDriver : public CProtocolInfo {
public:
    // A virtual call in a constructor reaches this class's own version, so the table exists as
    // soon as the driver does.
    CWideDriver() { TableInfo(); }
    void TableInfo() override
    {
        // Clearing first lets TableInfo run again without adding the table twice.
        DestroyTableDefinitions();
        auto table = std::make_unique<CTableDefinition>();
        table->m_strTableName = "Wide";
        table->m_FirstValidOffset = CKSLocation(TableOffsetRange{0, 65534}, KSLocationDescriptor{1, RADIX_DECIMAL, 5, 1});
        AddTableDefinition(std::move(table));
    }
};

TEST_F(ExternalFormatPageTest, AWideTableScrollsWithAShiftedRange)
{
    // This driver comes from no library, so it can live on the stack. It is declared first because
    // the object and the sheet below use it.
    CWideDriver driver;
    CString table("Wide");
    CKSLocation offset(*driver.GetFirstValidOffset(&table));
    CExternalFormatProperties object(&offset, &table, &driver, nullptr, 0);
    auto sheet = Show(object);
    CExternalFormatProp* page = Page(*sheet);
    // The shift halves the range so that it ends at 32767: 65534 >> 1 = 32767.
    EXPECT_EQ(page->GetShift(), 1);
    EXPECT_EQ(page->GetScrollMaximum(), 32767);
    auto* bar = Find<QScrollBar>(sheet.get(), "22014");
    bar->setSliderPosition(100);
    page->OnHScroll(QAbstractSlider::SliderMove);
    EXPECT_EQ(Text(sheet.get(), 22016), "00200");  // two offsets per thumb step
    // A single step still moves one offset, although a thumb step stands for two. Offset 201 >> 1
    // is 100, so the thumb stays put, and the exact offset has to be kept in the page, as the bar
    // cannot show odd ones.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Text(sheet.get(), 22016), "00201");
    EXPECT_EQ(bar->sliderPosition(), 100);
}

}  // namespace

#include "sheetwork/gui/SheetworkPages.h"

#include <QTabWidget>

namespace {

TEST_F(ExternalFormatPageTest, TheDriversSheetChangesTheModelWithItsWarning)
{
    RegisterSheetworkPages();  // before the driver is made, so its sheet gets the device page
    CString name("Ossaret.dll");
    // The fixture's driver was made in SetUp, before the sheet pages were registered, so this test
    // makes its own.
    DriverPtr driver(CProtocolInfo::CreateProtocolInfo(&name));
    ASSERT_NE(driver, nullptr);
    struct Case { int model; int answer; int expected; size_t warnings; };
    const Case cases[] = {
        {2, IDOK, 2, 0},   // models 1 and 2 change without a word
        {3, IDOK, 3, 1},   // the driver grades 2 -> 3 with a warning
    };
    // Both cases use the same driver, so the second starts from model 2 left by the first, which
    // is the change that brings the warning.
    for (const Case& c : cases) {
        m_ui.Clear();
        m_ui.QueueAnswer(c.answer);
        QStringList models;
        // The callback is set up before the sheet opens, because DisplayModalPropertySheet does
        // not return until the sheet is closed, here by the click on button 1.
        kstest::WhenModal([&](QWidget* w) {
            auto* combo = Find<QComboBox>(w, "Model");
            for (int i = 0; i < combo->count(); ++i)
                models << combo->itemText(i);
            // Models count from 1 and combo rows from 0, so model 3 is row 2.
            combo->setCurrentIndex(c.model - 1);
            emit combo->activated(c.model - 1);
            if (c.model == 3)
                kstest::SaveScreenshot(w, KS_TEST_BINARY_DIR, "driver_sheet");
            kstest::Click(w, "1");
        });
        EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
        EXPECT_EQ(models.size(), 5);
        EXPECT_EQ(driver->GetPLCModelIndex(), c.expected);
        EXPECT_EQ(m_ui.Texts().size(), c.warnings);
    }
    CString table("J Table");
    EXPECT_TRUE(driver->IsValidTableName(&table));  // model 3's tables are in place
}

// The Quarnet driver's sheet has its data-logging page beside the device page,
// and what is typed there reaches the logging model's address form.
TEST_F(ExternalFormatPageTest, TheQuarnetSheetEditsTheDataLoggingSettings)
{
    RegisterSheetworkPages();
    CString name("Bremnet.dll");
    DriverPtr driver(CProtocolInfo::CreateProtocolInfo(&name));
    ASSERT_NE(driver, nullptr);
    driver->SetPLCModelIndex(3);
    QStringList tabs;
    kstest::WhenModal([&](QWidget* w) {
        auto* pages = w->findChild<QTabWidget*>();
        // If there is no tab widget the list stays empty and the comparison after the sheet closes
        // fails, instead of a null pointer being used.
        for (int i = 0; pages && i < pages->count(); ++i)
            tabs << pages->tabText(i);
        const std::pair<const char*, const char*> edits[] = {
            {"LogText", "Line 4"}, {"LogFirst", "7"}, {"LogSecond", "9"}, {"LogThird", "513"}};
        for (const auto& [control, text] : edits) {
            auto* edit = Find<QLineEdit>(w, control);
            ASSERT_NE(edit, nullptr) << control;
            edit->setText(text);
            // setText does not emit textEdited, which Qt keeps for user typing, so it is sent by
            // hand.
            emit edit->textEdited(text);
        }
        kstest::SaveScreenshot(w, KS_TEST_BINARY_DIR, "driver_sheet_quarnet_logging");
        kstest::Click(w, "1");
    });
    EXPECT_EQ(driver->DisplayModalPropertySheet(0), 0u);
    EXPECT_EQ(tabs, (QStringList{"Device", "Data Logging"}));
    CByteArray bytes;
    driver->CompressAddress("%R0005", bytes, 3);
    ASSERT_EQ(bytes.GetSize(), 264);
    // The size check above must stop the test first, or this could read past the end of a short
    // array.
    const std::vector<BYTE> head(bytes.GetData(), bytes.GetData() + 14);
    // The typed values come out in reverse order: 513 as the bytes 1, 2 with the low byte first (2
    // * 256 + 1), then 9, then 7, followed by the text.
    EXPECT_EQ(head, (std::vector<BYTE>{2, 21, 39, 0, 1, 2, 9, 7, 'L', 'i', 'n', 'e', ' ', '4'}));
}

}  // namespace

// The point wizard run as a person would, scripted: a new point written into the
// project, Cancel, the calls that never show it, an existing point edited, the tag,
// data, scaling, message and event steps per panel type, with screenshots.
#include "PageTestSupport.h"

#include "propertyeditors/gui/PointWizardPages.h"
#include "protocolinfo/ProtocolInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

namespace {

using kstest::Find;

// A driver that takes addresses starting with "D".
class CFakeDriver : public CProtocolInfo {
public:
    // Looks at the first character and nothing more: "D7" and "D100" pass, "X1" fails, and a null
    // or empty address is refused as well because the pointer is tested first.
    bool ValidateAddress(const char* address, CString& error, int) override
    {
        if (address && address[0] == 'D')
            return true;
        error = "Unknown register";
        return false;
    }
};

struct SDriverScript {
    CFakeDriver driver;
    // Set to false to play a device whose driver cannot be loaded; FakeCreator then returns null.
    bool loadable = true;
};
// FakeCreator is a plain function and ignores its context argument, so it finds the current test's
// driver through this pointer. SetUp points it at the fixture's member and TearDown clears it.
SDriverScript* g_driver = nullptr;

CProtocolInfo* FakeCreator(const char*, const char*, void*, SProtocolInfo* info, int* model)
{
    // The name is filled in even when no driver is returned, so the wizard can still tell which
    // protocol the device needs. Both output pointers may be null.
    if (info) {
        info->m_strName = "Fakeproto";
        info->m_strDLLName = "Fakeproto.dll";
        info->m_dwProtocol = 7;
    }
    if (model)
        *model = 0;
    // Null comes back both outside a running test and for an unloadable driver. Otherwise the
    // pointer leads into the fixture, so the caller must not delete it.
    return g_driver && g_driver->loadable ? &g_driver->driver : nullptr;
}

QAbstractButton* Button(QWidget* sheet, UINT id) { return Find<QAbstractButton>(sheet, QString::number(id)); }

// Picks an entry by its text, as shown in the list. A missing list or entry fails the test, but
// the assertion leaves just this helper, so the calling script goes on.
void Choose(QWidget* root, UINT id, const QString& text)
{
    auto* combo = Find<QComboBox>(root, QString::number(id));
    ASSERT_NE(combo, nullptr) << id;
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Emitted by hand because setCurrentIndex does not send the signal that stands for a choice by
    // the user.
    emit combo->activated(index);
}

// A missing list gives no entries, so the caller's comparison fails with readable output and no
// null pointer is used.
QStringList Entries(QWidget* root, UINT id)
{
    QStringList entries;
    auto* combo = Find<QComboBox>(root, QString::number(id));
    for (int i = 0; combo && i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

class PointWizardTest : public PageTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it installs RecordingWizard, which the next line replaces
        // with the real one. The browser stays the recording one.
        PageTest::SetUp();
        SetPointWizardFunction(&RunPointWizard);
        g_driver = &m_driver;
        // The list starts without "Internal", so the tests can see the wizard put that entry in
        // front.
        m_devices.AddTail("PLC");
    }
    void TearDown() override
    {
        // Cleared first, so that nothing the base does while closing down can reach the driver
        // through the global.
        g_driver = nullptr;
        PageTest::TearDown();
    }

    // Runs the wizard; `script` drives the sheet and must end it.
    unsigned Run(CKSPointRec& point, EScreenType type, std::function<void(CKSQtSheet*)> script)
    {
        // The hook must be in place before the wizard starts, because the call below returns only
        // after its modal sheet has ended. The script is captured by value, so the hook holds its
        // own copy.
        kstest::WhenModal([script](QWidget* modal) {
            auto* sheet = qobject_cast<CKSQtSheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            script(sheet);
            // An assertion that fails inside a script simply returns from it and leaves the sheet
            // open. Ending it as Cancel lets Run return.
            if (sheet->isVisible())
                sheet->done(IDCANCEL);  // a script that stopped early never hangs the test
        });
        return KSDBStartPointWizard(m_db, &point, "Line 4", &m_devices, &FakeCreator, this, type);
    }
    // Tag and panel are set first because they select the row to read. False means that no such
    // point could be read, which the tests use to show that nothing was written.
    bool Read(CKSPointRec& point, const char* tag)
    {
        point.m_TagName = tag;
        point.m_PanelName = "Line 4";
        return KSDBReadRecord(m_db, &point) == KSDB_OK;
    }

    SDriverScript m_driver;
};

// Goes through all five steps for an internal point on a graphic panel, then reads the row back
// from the database, so what counts is what was stored and not what the record in memory holds.
TEST_F(PointWizardTest, ANewPointIsWrittenWithWhatTheStepsSet)
{
    CKSPointRec point;
    const unsigned result = Run(point, EScreenType::eGraphic640, [](CKSQtSheet* sheet) {
        EXPECT_EQ(sheet->windowTitle().isEmpty(), false);
        EXPECT_EQ(sheet->GetActivePage()->GetCaption(), "New Point.   Step 1 of 5");
        EXPECT_EQ(Control(sheet, 19041)->property("text").toString(), "Line 4");
        EXPECT_EQ(Entries(sheet, 19006), (QStringList{"Internal", "PLC"}));
        EXPECT_FALSE(Button(sheet, ID_WIZNEXT)->isEnabled());  // no tag yet
        Type(sheet, 19007, "Tank_Level");
        Type(sheet, 19008, "Level of tank 1");
        QApplication::processEvents();
        EXPECT_TRUE(Button(sheet, ID_WIZNEXT)->isEnabled());
        EXPECT_TRUE(Button(sheet, ID_WIZFINISH)->isEnabled());  // an internal point may finish at once
        Shoot(sheet, "pointwiz_step1_tag");
        Button(sheet, ID_WIZNEXT)->click();

        ASSERT_EQ(sheet->GetActiveIndex(), 1);
        // Internal points of a graphic panel: no "Text", no "8 bit Unsigned".
        EXPECT_EQ(Entries(sheet, 19010), (QStringList{"Bit", "16 bit Unsigned", "16 bit Signed", "32 bit Unsigned",
                                                      "32 bit Signed", "Floating point", "Packed Text"}));
        // An internal point has no device address, so the address field is disabled.
        EXPECT_FALSE(Control(sheet, 19019)->isEnabled());
        Choose(sheet, 19010, "16 bit Signed");
        // Changes the number through the spin control rather than the edit; the stored precision
        // of 2 further down shows that it got through.
        Find<QSpinBox>(sheet, "19016")->setValue(2);  // the precision's arrows
        Shoot(sheet, "pointwiz_step2_data");
        Button(sheet, ID_WIZNEXT)->click();

        ASSERT_EQ(sheet->GetActiveIndex(), 2);
        // Ticking the box fills the empty fields with defaults, 0 and 9999 for the first pair.
        Button(sheet, 19020)->click();
        EXPECT_EQ(Control(sheet, 19021)->property("text").toString(), "0");
        EXPECT_EQ(Control(sheet, 19022)->property("text").toString(), "9999");
        // Replaces the 9999 and ends up as m_EU, while the 100 typed next ends up as m_IU. The
        // other two fields keep their defaults.
        Type(sheet, 19022, "4095");
        Type(sheet, 19024, "100");
        Shoot(sheet, "pointwiz_step3_scaling");
        Button(sheet, ID_WIZNEXT)->click();

        ASSERT_EQ(sheet->GetActiveIndex(), 3);
        auto* list = Find<QTableWidget>(sheet, "11013");
        // A 16 bit point gets sixteen message rows, against two for a bit. The third column holds
        // the alarm state, which character panels do not have.
        ASSERT_EQ(list->rowCount(), 16);
        ASSERT_EQ(list->columnCount(), 3);
        // Rows 0 and 2 are filled and row 1 is left blank. Three messages are stored: the blank
        // one keeps its place so "Overflow" stays at index 2, while the thirteen empty rows after
        // it are dropped.
        list->item(0, 0)->setText("Empty");
        list->item(2, 0)->setText("Overflow");
        list->selectRow(2);
        // Set before the click, since the click opens a dialog that blocks until it is closed. The
        // wizard sheet is passed along because it is itself modal at this moment; the tests that
        // show a plain sheet leave this argument out.
        kstest::WhenModal(
            [](QWidget* dialog) {
                EXPECT_EQ(Entries(dialog, 23004), (QStringList{"No Alarm", "Alarm", "Alarm+Print", "Event"}));
                Choose(dialog, 23004, "Alarm");
                Shoot(dialog, "pointwiz_alarm_status");
                // Button 1 is IDOK and button 2 is IDCANCEL, the standard dialog ids.
                Button(dialog, 1)->click();
            },
            sheet);
        Button(sheet, 23002)->click();
        EXPECT_EQ(list->item(2, 2)->text(), "Alarm");
        Shoot(sheet, "pointwiz_step4_messages");
        Button(sheet, ID_WIZNEXT)->click();

        ASSERT_EQ(sheet->GetActiveIndex(), 4);
        // The last step has two forms: this one with lists of conditions and actions for a graphic
        // panel, and 19013 with a single action for a character panel.
        EXPECT_EQ(sheet->GetActivePage()->GetDialogId(), 19017u);
        kstest::WhenModal(
            [](QWidget* dialog) {
                Choose(dialog, 19068, "greater than");
                Type(dialog, 19067, "50");
                Shoot(dialog, "pointwiz_condition");
                Button(dialog, 1)->click();
            },
            sheet);
        Button(sheet, 19064)->click();
        kstest::WhenModal(
            [](QWidget* dialog) {
                // The message states hold an alarm: no alarm actions.
                EXPECT_FALSE(Entries(dialog, 19069).contains("Raise Alarm"));
                // Type, target and raw value are all filled in before OK. The target typed into
                // 19071 is what comes back as the action's name.
                Choose(dialog, 19069, "Drive out");
                Type(dialog, 19071, "Valve");
                Type(dialog, 23000, "1");
                Shoot(dialog, "pointwiz_action");
                Button(dialog, 1)->click();
            },
            sheet);
        Button(sheet, 19067)->click();
        Shoot(sheet, "pointwiz_step5_events");
        Button(sheet, ID_WIZFINISH)->click();
    });
    // Zero means that the point was written. Asserted first, since the reads below make no sense
    // otherwise.
    ASSERT_EQ(result, 0u);
    // The wizard changes the caller's own device list: "Internal" now stands before "PLC".
    EXPECT_STREQ(m_devices.GetHead().GetString(), "Internal");

    CKSPointRec stored;
    ASSERT_TRUE(Read(stored, "Tank_Level"));
    EXPECT_STREQ(stored.m_Description.GetString(), "Level of tank 1");
    // The list shows "Internal", but the row holds the device name from this constant.
    EXPECT_STREQ(stored.m_DeviceName.GetString(), KS_INTERNAL_DEVICE);
    EXPECT_EQ(stored.m_DataType, CKSPointRec::e16Signed);
    EXPECT_EQ(stored.m_FloatPrecision, 2);
    // Both the flag and the pointer are asserted before the pointer is used on the next lines.
    ASSERT_TRUE(stored.m_Scaling.m_bUsed && stored.m_Scaling.m_pScaling);
    EXPECT_EQ(stored.m_Scaling.m_pScaling->m_EU, 4095);
    EXPECT_EQ(stored.m_Scaling.m_pScaling->m_IU, 100);
    ASSERT_EQ(stored.m_Messages.GetSize(), 3);
    EXPECT_STREQ(stored.m_Messages[2].GetString(), "Overflow");
    ASSERT_EQ(stored.m_MessageAlarms.GetSize(), 3);
    // "Alarm" is the second of the four states offered, at index 1, and that index is what is
    // stored.
    EXPECT_EQ(stored.m_MessageAlarms[2], 1u);
    // The condition and the action entered in the last step form one event, not two.
    ASSERT_EQ(stored.m_Events.GetSize(), 1);
    EXPECT_EQ(stored.m_Events[0]->m_Thresholds[0]->m_Type, CThreshHold::eGreater);
    EXPECT_EQ(stored.m_Events[0]->m_Thresholds[0]->m_Value, 50);
    EXPECT_STREQ(stored.m_Events[0]->m_Actions[0]->m_Name.GetString(), "Valve");
    // The tag was new and every value valid, so no overwrite question and no range message may
    // have come up.
    EXPECT_TRUE(m_ui.Texts().empty());
}

// Covers the two ways to end without a stored point: result 1 after the person cancels, and result
// 2 when the call lacks a device list or a panel name and no sheet appears.
TEST_F(PointWizardTest, CancelWritesNothingAndTheCallsWithoutListOrPanelNeverShow)
{
    CKSPointRec point;
    const unsigned result = Run(point, EScreenType::eGraphic640, [](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Draft");
        Button(sheet, IDCANCEL)->click();
    });
    EXPECT_EQ(result, 1u);
    EXPECT_STREQ(point.m_TagName.GetString(), "Draft");  // the caller's record keeps the edit
    CKSPointRec stored;
    EXPECT_FALSE(Read(stored, "Draft"));

    // A list that starts with "Internal" is kept as it is.
    EXPECT_EQ(KSDBStartPointWizard(m_db, &point, "Line 4", nullptr, &FakeCreator, this, EScreenType::eGraphic640), 2u);
    EXPECT_EQ(KSDBStartPointWizard(m_db, &point, "", &m_devices, &FakeCreator, this, EScreenType::eGraphic640), 2u);
    EXPECT_EQ(KSDBStartPointWizard(m_db, &point, nullptr, &m_devices, &FakeCreator, this, EScreenType::eGraphic640), 2u);
    // The first run added "Internal" to "PLC". Still two entries means that the later calls did
    // not add it again.
    EXPECT_EQ(m_devices.GetCount(), 2);
    EXPECT_STREQ(m_devices.GetHead().GetString(), "Internal");
}

// Prepares a row with settings that the steps visited here do not change, edits just the
// description, and checks that the rest comes through the rewrite.
TEST_F(PointWizardTest, AnExistingPointEditedKeepsWhatNoStepTouched)
{
    CKSPointRec level;
    ASSERT_TRUE(Read(level, "Level"));
    // Starts with "D", so the fake driver accepts it and Finish is available from the first step.
    level.m_Address = "D100";
    level.m_PanelType = 8;  // a graphic panel keeps a poll rate
    level.m_Messages.Add("Low");
    level.m_PollRate = 25;
    level.m_Ordering = 3;
    ASSERT_EQ(KSDBWriteRecord(m_db, &level), KSDB_OK);

    // Read afresh from the database, so the wizard starts from the stored row and not from the
    // record used to prepare it.
    CKSPointRec point;
    ASSERT_TRUE(Read(point, "Level"));
    // Queued before the run, as the overwrite question comes up while the script is still inside
    // its click on Finish.
    m_ui.QueueAnswer(IDYES);
    const unsigned result = Run(point, EScreenType::eGraphic640, [](CKSQtSheet* sheet) {
        EXPECT_EQ(Find<QComboBox>(sheet, "19006")->currentText(), "PLC");
        EXPECT_TRUE(Button(sheet, ID_WIZFINISH)->isEnabled());  // the stored address is valid
        Type(sheet, 19008, "Tank level");
        Button(sheet, ID_WIZFINISH)->click();
    });
    ASSERT_EQ(result, 0u);
    // Exactly one question is expected, and the size is asserted before the first text is read.
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_STREQ(m_ui.Texts()[0].GetString(),
                 "A point with this tagname already exists in the Database. Do you wish to overwrite the original point?");
    CKSPointRec stored;
    ASSERT_TRUE(Read(stored, "Level"));
    EXPECT_STREQ(stored.m_Description.GetString(), "Tank level");
    EXPECT_STREQ(stored.m_Address.GetString(), "D100");
    EXPECT_EQ(stored.m_DataType, CKSPointRec::eFloat);
    ASSERT_EQ(stored.m_Messages.GetSize(), 1);
    EXPECT_EQ(stored.m_PollRate, 25u);
    EXPECT_EQ(stored.m_Ordering, 3);

    // No to the question keeps the step and writes nothing.
    m_ui.Clear();
    m_ui.QueueAnswer(IDNO);
    CKSPointRec again;
    ASSERT_TRUE(Read(again, "Level"));
    const unsigned second = Run(again, EScreenType::eGraphic640, [](CKSQtSheet* sheet) {
        Type(sheet, 19008, "Changed");
        // Next asks the same question as Finish. Answered with No, it leaves the wizard on step
        // one, from where the script cancels.
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        Button(sheet, IDCANCEL)->click();
    });
    EXPECT_EQ(second, 1u);
    // Reads the row again over the earlier copy; the description from the first run must still be
    // there.
    ASSERT_TRUE(Read(stored, "Level"));
    EXPECT_STREQ(stored.m_Description.GetString(), "Tank level");
}

// The spreadsheet's Poll Rate page allows up to 864000; the data step's arrows stop
// at 36000. A stored value outside the step's range stays until the person edits it.
TEST_F(PointWizardTest, StoredValuesOutsideTheDataStepsRangesStayUntilEdited)
{
    // The step accepts 1 to 36000, so two of these rates lie above its range and 0 lies below it.
    for (const DWORD rate : {100000u, 864000u, 0u}) {
        SCOPED_TRACE(rate);
        CKSPointRec level;
        ASSERT_TRUE(Read(level, "Level"));
        // A valid address is needed, or the data step would refuse Next before the poll rate
        // matters.
        level.m_Address = "D100";
        level.m_PanelType = 8;
        level.m_PollRate = rate;
        ASSERT_EQ(KSDBWriteRecord(m_db, &level), KSDB_OK);
        CKSPointRec point;
        ASSERT_TRUE(Read(point, "Level"));
        m_ui.Clear();
        // One answer for the whole run: the question is put when step one is left and does not
        // return on the later Next and Finish, which is why a single text is expected at the end.
        m_ui.QueueAnswer(IDYES);
        const unsigned result = Run(point, EScreenType::eGraphic640, [rate](CKSQtSheet* sheet) {
            Button(sheet, ID_WIZNEXT)->click();
            ASSERT_EQ(sheet->GetActiveIndex(), 1);
            // The field shows the stored number itself, not one pulled into the range. A clamped
            // display would turn 100000 into 36000 and could be written back on Finish.
            EXPECT_EQ(Control(sheet, 23012)->property("text").toString(), QString::number(rate));
            Button(sheet, ID_WIZNEXT)->click();
            ASSERT_EQ(sheet->GetActiveIndex(), 2);
            Button(sheet, ID_WIZFINISH)->click();
        });
        ASSERT_EQ(result, 0u);
        CKSPointRec stored;
        ASSERT_TRUE(Read(stored, "Level"));
        EXPECT_EQ(stored.m_PollRate, rate);
        EXPECT_EQ(m_ui.Texts().size(), 1u);  // the overwrite question only
    }
}

// A value typed outside a field's range keeps the step with the range message;
// nothing is written.
TEST_F(PointWizardTest, ValuesTypedOutsideTheDataStepsRangesKeepTheStep)
{
    // Each row names a panel type, a data type that shows the field, and a value just outside the
    // limit, such as 17 for a maximum of 16 or 36001 for 36000.
    const struct {
        EScreenType panel;
        const char* type;
        UINT field;
        const char* typed;
        const char* message;
    } cases[] = {
        {EScreenType::eText53x30, "Text", 19013, "0", "Please enter an integer between 1 and 16."},
        {EScreenType::eText53x30, "Text", 19013, "17", "Please enter an integer between 1 and 16."},
        {EScreenType::eText53x30, "16 bit Signed", 19012, "11", "Please enter an integer between 0 and 10."},
        {EScreenType::eGraphic640, "16 bit Signed", 23012, "0", "Please enter an integer between 1 and 36000."},
        {EScreenType::eGraphic640, "32 bit Signed", 23012, "36001", "Please enter an integer between 1 and 36000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_ui.Clear();
        CKSPointRec point;
        const unsigned result = Run(point, c.panel, [&c](CKSQtSheet* sheet) {
            Type(sheet, 19007, "Typed");
            // An external device is chosen because "Text" is not offered for internal points. It
            // also makes an address necessary.
            Choose(sheet, 19006, "PLC");
            Button(sheet, ID_WIZNEXT)->click();
            ASSERT_EQ(sheet->GetActiveIndex(), 1);
            Choose(sheet, 19010, c.type);
            // An address the fake driver accepts, so the typed value is the one thing left to
            // refuse.
            Type(sheet, 19019, "D7");
            Type(sheet, c.field, c.typed);
            Button(sheet, ID_WIZFINISH)->click();
            // A refused Finish must leave the sheet open on the same step, so the person can
            // correct the value there.
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->GetActiveIndex(), 1);
            Button(sheet, IDCANCEL)->click();
        });
        EXPECT_EQ(result, 1u);
        // Asserted because back() on an empty list is undefined.
        ASSERT_FALSE(m_ui.Texts().empty());
        EXPECT_STREQ(m_ui.Texts().back().GetString(), c.message);
        CKSPointRec stored;
        EXPECT_FALSE(Read(stored, "Typed"));
    }
}

// Checks the rules for a tag in one sitting: its length, its characters, blanks, and a clash with
// a stored point that differs in case.
TEST_F(PointWizardTest, TagRulesOnStepOne)
{
    CKSPointRec point;
    Run(point, EScreenType::eGraphic640, [this](CKSQtSheet* sheet) {
        auto* edit = Find<QLineEdit>(sheet, "19007");
        EXPECT_EQ(edit->maxLength(), 20);
        // The message comes while typing, before a button is pressed, and the asterisk also keeps
        // both Next and Finish disabled.
        Type(sheet, 19007, "Ta*nk");
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_STREQ(m_ui.Texts()[0].GetString(), "Name contains invalid character *");
        QApplication::processEvents();
        EXPECT_FALSE(Button(sheet, ID_WIZNEXT)->isEnabled());
        EXPECT_FALSE(Button(sheet, ID_WIZFINISH)->isEnabled());
        // Emptying the field says nothing; blanks alone are a tag.
        Type(sheet, 19007, "");
        // Still the one message from the asterisk, so clearing the field added none.
        EXPECT_EQ(m_ui.Texts().size(), 1u);
        Type(sheet, 19007, "  ");
        QApplication::processEvents();
        EXPECT_TRUE(Button(sheet, ID_WIZNEXT)->isEnabled());
        // Another case of a stored tag is the same point: the question comes.
        Type(sheet, 19007, "PUMP");
        // Queued after typing and before Next, because it is leaving the step that raises the
        // question. "Pump" was stored by the base fixture.
        m_ui.QueueAnswer(IDNO);
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        Button(sheet, IDCANCEL)->click();
    });
    // The last text is read, since the message about the asterisk is still first in the list.
    EXPECT_STREQ(m_ui.Texts().back().GetString(),
                 "A point with this tagname already exists in the Database. Do you wish to overwrite the original point?");
}

// The offered data types depend on both the device and the panel: seven for an internal point on a
// graphic panel, six on this character panel, and nine for an external device.
TEST_F(PointWizardTest, DataTypesBitsAndTextLengthsByPanelType)
{
    CKSPointRec point;
    Run(point, EScreenType::eText20x4, [](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Flag");
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(Entries(sheet, 19010).size(), 6);  // internal, character panel: Bit to Floating point
        // Going back and choosing another device has to refill the type list, not leave the
        // internal one in place.
        Button(sheet, ID_WIZBACK)->click();
        Choose(sheet, 19006, "PLC");
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(Entries(sheet, 19010).size(), 9);  // external: all nine
        EXPECT_TRUE(Find<QGroupBox>(sheet, "19059")->title().contains("(Using Protocol 'Fakeproto')"));
        Choose(sheet, 19010, "Bit");
        Find<QCheckBox>(sheet, "19011")->setChecked(true);
        // Bits are numbered from 0 in the field, so 31 as the maximum covers a register of 32
        // bits.
        EXPECT_EQ(Find<QSpinBox>(sheet, "19018")->maximum(), 31);
        Type(sheet, 19019, "X1");  // the driver refuses it
        EXPECT_FALSE(Button(sheet, ID_WIZFINISH)->isEnabled());
        // Typing is enough to have the address checked again: Finish goes from disabled with "X1"
        // to enabled with "D7" without leaving the field.
        Type(sheet, 19019, "D7");
        EXPECT_TRUE(Button(sheet, ID_WIZFINISH)->isEnabled());
        Button(sheet, ID_WIZFINISH)->click();
    });
    CKSPointRec stored;
    ASSERT_TRUE(Read(stored, "Flag"));
    EXPECT_EQ(stored.m_DataType, CKSPointRec::eBit);
    // With the offset box unticked there would be no bit to name, so the stored number is one
    // higher than the shown one.
    EXPECT_EQ(stored.m_BitOffset, 1);  // offset 0 checked is bit 1
    EXPECT_STREQ(stored.m_Address.GetString(), "D7");

    // Panel type 9 limits text points to 16 characters.
    CKSPointRec text;
    Run(text, EScreenType::eText53x30, [](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Label");
        Choose(sheet, 19006, "PLC");
        Button(sheet, ID_WIZNEXT)->click();
        Choose(sheet, 19010, "Text");
        // The arrows of the text length stop at the same 16 that the range message gives for typed
        // values.
        EXPECT_EQ(Find<QSpinBox>(sheet, "19017")->maximum(), 16);
        EXPECT_TRUE(Find<QLineEdit>(sheet, "19013")->isVisible());
        Button(sheet, IDCANCEL)->click();
    });
}

TEST_F(PointWizardTest, ADeviceWithoutItsDriverGivesAnInvalidAddress)
{
    // Must be set before the run: FakeCreator looks at it each time the wizard asks for the
    // driver.
    m_driver.loadable = false;
    CKSPointRec point;
    Run(point, EScreenType::eGraphic640, [this](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Remote");
        Choose(sheet, 19006, "PLC");
        // An external device is chosen but has no valid address yet, so unlike an internal point
        // it cannot be finished from the first step.
        EXPECT_FALSE(Button(sheet, ID_WIZFINISH)->isEnabled());
        Button(sheet, ID_WIZNEXT)->click();
        Type(sheet, 19019, "D1");
        EXPECT_FALSE(Button(sheet, ID_WIZFINISH)->isEnabled());
        // "D1" would pass the fake driver's check, but no driver can be loaded to make it, so Next
        // stays on the data step.
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
        EXPECT_TRUE(m_ui.Texts().empty());  // the check on typing says nothing
        Button(sheet, IDCANCEL)->click();
    });
    // The commit names the driver.
    CKSPointRec external;
    // Device and address are set beforehand, so that Finish on the first step already has an
    // external address to check.
    external.m_DeviceName = "PLC";
    external.m_Address = "D1";
    Run(external, EScreenType::eGraphic640, [this](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Remote2");
        // The button is enabled by force to reach the check made on committing. That check has to
        // hold by itself and keep the sheet open.
        Button(sheet, ID_WIZFINISH)->setEnabled(true);  // as if the sheet offered it
        Button(sheet, ID_WIZFINISH)->click();
        EXPECT_TRUE(sheet->isVisible());
        Button(sheet, IDCANCEL)->click();
    });
}

TEST_F(PointWizardTest, ScalingOutsideTheRangeKeepsTheStep)
{
    CKSPointRec point;
    Run(point, EScreenType::eGraphic640, [this](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Scaled");
        Button(sheet, ID_WIZNEXT)->click();
        Button(sheet, ID_WIZNEXT)->click();
        ASSERT_EQ(sheet->GetActiveIndex(), 2);
        Button(sheet, 19020)->click();
        // Beyond about -3.4e38, the limit of a single precision float, although it is a
        // well-formed number and fits a double.
        Type(sheet, 19023, "-5e38");
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_EQ(sheet->GetActiveIndex(), 2);
        // One message for the refused Next. The size is asserted before the text is read.
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_STREQ(m_ui.Texts()[0].GetString(), "The valid ranges for scaling are approx  -3.4E+38 to 3.4E+38");
        // Unchecking frees the scaling; checking again shows the defaults in empty fields.
        Button(sheet, 19020)->click();
        // Emptied while scaling is switched off, so that the next tick has a blank field to fill
        // with its default of 0.
        Type(sheet, 19021, "");
        Button(sheet, 19020)->click();
        EXPECT_EQ(Control(sheet, 19021)->property("text").toString(), "0");
        Button(sheet, IDCANCEL)->click();
    });
    // A bit point cannot be scaled.
    CKSPointRec bit;
    // The type is preset in the record, so the script can go through the data step without
    // choosing one.
    bit.m_DataType = CKSPointRec::eBit;
    Run(bit, EScreenType::eGraphic640, [](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Bitty");
        Button(sheet, ID_WIZNEXT)->click();
        Button(sheet, ID_WIZNEXT)->click();
        EXPECT_FALSE(Control(sheet, 19020)->isEnabled());
        Button(sheet, ID_WIZNEXT)->click();
        // Two message rows for a bit, no alarm column on... a graphic panel keeps it.
        EXPECT_EQ(Find<QTableWidget>(sheet, "11013")->rowCount(), 2);
        Button(sheet, IDCANCEL)->click();
    });
}

// Covers the other form of the last step, where a character panel gets one action with an
// activation value in place of lists of conditions and actions.
TEST_F(PointWizardTest, TheSimpleActionOfCharacterPanels)
{
    CKSPointRec point;
    const unsigned result = Run(point, EScreenType::eText20x4, [](CKSQtSheet* sheet) {
        Type(sheet, 19007, "Speed");
        // Four times Next leads from index 0 to index 4. The point is internal and the defaults of
        // the steps between are accepted.
        for (int i = 0; i < 4; ++i)
            Button(sheet, ID_WIZNEXT)->click();
        ASSERT_EQ(sheet->GetActiveIndex(), 4);
        EXPECT_EQ(sheet->GetActivePage()->GetDialogId(), 19013u);
        // Two columns without alarm states on a character panel.
        EXPECT_EQ(Find<QTableWidget>(sheet, "11013")->columnCount(), 2);
        Choose(sheet, 19031, "Drive out");
        // The label of the name field changes with the action: driving out a value needs the tag
        // of a target point.
        EXPECT_EQ(Control(sheet, 19056)->property("text").toString(), "Point Tag");
        // These three fields are the activation value, the target's tag and the raw value to drive
        // out. They come back below as m_Value 3, "Valve" and a drive value of 9, once the last
        // one is filled.
        Type(sheet, 19032, "3");
        Type(sheet, 19033, "Valve");
        Type(sheet, 19034, "");
        QApplication::processEvents();
        EXPECT_FALSE(Button(sheet, ID_WIZFINISH)->isEnabled());  // drive out needs its raw value
        // The raw value is still blank, but with no action it is not needed, so Finish becomes
        // available again.
        Choose(sheet, 19031, "(None)");
        EXPECT_TRUE(Button(sheet, ID_WIZFINISH)->isEnabled());
        Choose(sheet, 19031, "Drive out");
        Shoot(sheet, "pointwiz_step5_simple_action");
        // A refused activation value keeps the step and stores nothing.
        Type(sheet, 19032, "70000");
        Type(sheet, 19034, "9");
        EXPECT_TRUE(Button(sheet, ID_WIZFINISH)->isEnabled());
        Button(sheet, ID_WIZFINISH)->click();
        EXPECT_TRUE(sheet->isVisible());
        Type(sheet, 19032, "3");
        Button(sheet, ID_WIZFINISH)->click();
    });
    ASSERT_EQ(result, 0u);
    CKSPointRec stored;
    ASSERT_TRUE(Read(stored, "Speed"));
    SAction action;
    ASSERT_TRUE(stored.GetAction(&action));
    // "Drive out" is stored as type 2.
    EXPECT_EQ(action.m_Type, 2);
    EXPECT_EQ(action.m_Value, 3);
    // Held through a pointer, which is asserted before it is used.
    ASSERT_TRUE(action.m_pDriveValue);
    EXPECT_EQ(*action.m_pDriveValue, 9);
    EXPECT_EQ(point.m_PollAlways, 1);  // the stored row derives it again on loading
}

// A point with alarm data is opened for a character panel, which has no alarm states, so the
// person must be told before anything is removed.
TEST_F(PointWizardTest, IncompatibleDataIsAnnouncedBeforeTheFirstStep)
{
    CKSPointRec point;
    point.m_TagName = "Alarmed";
    point.m_PanelType = 8;
    point.m_Messages.Add("Off");
    // Marks the single message as an alarm. Together with the graphic panel type above, this is
    // what the target panel cannot take.
    point.m_MessageAlarms.Add(1);
    Run(point, EScreenType::eText20x4, [this](CKSQtSheet* sheet) {
        // The text is already there when the script starts, which proves that the announcement
        // comes before the person can act on the sheet.
        ASSERT_GE(m_ui.Texts().size(), 1u);
        Button(sheet, IDCANCEL)->click();
    });
    ASSERT_GE(m_ui.Texts().size(), 1u);
    EXPECT_STREQ(m_ui.Texts()[0].GetString(),
                 "Point 'Alarmed' has data not compatable with the panel 'Line 4', this data will be removed.");
}

// Uses the event page alone, without the wizard around it, and follows how the offered conditions
// and actions change as entries are added and removed.
TEST_F(PointWizardTest, TheEventPageOffersByItsRules)
{
    CKSPointRec point;
    point.m_TagName = "Evented";
    point.m_PanelName = "Line 4";
    point.m_PanelType = 8;
    // The type sets the range for thresholds: 0 to 65535, so the 70000 typed further down must be
    // refused.
    point.m_DataType = CKSPointRec::e16Unsigned;
    // Three events from elsewhere: the page shows the first and keeps the others.
    for (const char* screen : {"One", "Two", "Three"}) {
        auto* event = new CKSEvent;
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eEqual, 1));
        event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, screen));
        point.m_Events.Add(event);
    }
    CEventActionProp object(&point, "Line 4", m_db, 1604, "Actions");
    auto sheet = Show({object.CreatePage()});
    // The page's own type is needed to ask directly for the offered lists, without opening a
    // dialog for each check.
    auto* page = dynamic_cast<CPageEventActions*>(object.GetPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Find<QTableWidget>(sheet.get(), "19062")->rowCount(), 1);
    EXPECT_FALSE(Button(sheet.get(), 19064)->isEnabled());  // "equal to" takes no second condition
    // Alarm actions from the events: left out for Add, offered for Edit.
    const std::vector<LONG> add = page->OfferedActions(false);
    EXPECT_EQ(std::count(add.begin(), add.end(), CAction::eRaiseAlarm), 0);
    const std::vector<LONG> edit = page->OfferedActions(true);
    EXPECT_EQ(std::count(edit.begin(), edit.end(), CAction::eRaiseAlarm), 1);
    Shoot(sheet.get(), "event_actions_page");

    // Remove the condition: actions without a condition are refused.
    Find<QTableWidget>(sheet.get(), "19062")->selectRow(0);
    Button(sheet.get(), 19065)->click();
    EXPECT_TRUE(Button(sheet.get(), 19064)->isEnabled());
    // With no condition left all four kinds are on offer again. The list shrinks as soon as one is
    // chosen.
    EXPECT_EQ(page->OfferedConditions(false).size(), 4u);
    // The action "One" is still listed without a condition, so the apply is refused. Since the
    // page shows just the first of three events, the count below also guards the two that are out
    // of sight.
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(m_ui.Texts().size(), 1u);
    EXPECT_STREQ(m_ui.Texts()[0].GetString(), "A condition and action expected");
    EXPECT_EQ(point.m_Events.GetSize(), 3);  // a refused commit loses nothing

    // "greater than" allows exactly one "less than".
    kstest::WhenModal([](QWidget* dialog) {
        Choose(dialog, 19068, "greater than");
        Type(dialog, 19067, "10");
        Button(dialog, 1)->click();
    });
    Button(sheet.get(), 19064)->click();
    EXPECT_EQ(page->OfferedConditions(false), (std::vector<LONG>{CThreshHold::eLess}));
    kstest::WhenModal([](QWidget* dialog) {
        EXPECT_EQ(Entries(dialog, 19068), QStringList{"less than"});
        // The refusal leaves the same dialog open, so 20 replaces 70000 in place and a second OK
        // accepts it. The event then fires for values above 10 and below 20.
        Type(dialog, 19067, "70000");  // outside a 16 bit unsigned point
        Button(dialog, 1)->click();
        EXPECT_TRUE(dialog->isVisible());
        Type(dialog, 19067, "20");
        Button(dialog, 1)->click();
    });
    Button(sheet.get(), 19064)->click();
    // A pair of limits is complete, so no further condition can be added.
    EXPECT_FALSE(Button(sheet.get(), 19064)->isEnabled());
    ASSERT_TRUE(sheet->ApplyPages());
    ASSERT_EQ(point.m_Events.GetSize(), 3);
    // The first event now holds both new conditions, while "Two" in the next slot shows that the
    // others kept their order and content.
    EXPECT_EQ(point.m_Events[0]->m_Thresholds.GetSize(), 2);
    EXPECT_STREQ(point.m_Events[1]->m_Actions[0]->m_Name.GetString(), "Two");

    // Three actions at most; "Poll Always" alone removes the conditions.
    for (int i = 0; i < 2; ++i) {
        kstest::WhenModal([](QWidget* dialog) {
            Choose(dialog, 19069, "Log Event");
            Type(dialog, 19071, "Logged");
            Button(dialog, 1)->click();
        });
        Button(sheet.get(), 19067)->click();
    }
    EXPECT_EQ(page->Actions().size(), 3u);
    EXPECT_FALSE(Button(sheet.get(), 19067)->isEnabled());
}

// "Poll Always" needs no condition. Starting from an event that has one shows that it is removed
// from the page as well as from the stored event.
TEST_F(PointWizardTest, PollAlwaysAloneClearsTheConditions)
{
    CKSPointRec point;
    point.m_TagName = "Polled";
    point.m_PanelType = 8;
    auto* event = new CKSEvent;
    // A condition without an action yet, so that "Poll Always" will be the only action.
    event->m_Thresholds.Add(new CThreshHold(CThreshHold::eChanged, 0));
    point.m_Events.Add(event);
    CEventActionProp object(&point, "Line 4", m_db, 1604, "Actions");
    auto sheet = Show({object.CreatePage()});
    kstest::WhenModal([](QWidget* dialog) {
        EXPECT_TRUE(Entries(dialog, 19069).contains("Poll Always"));
        EXPECT_FALSE(Entries(dialog, 19069).contains("Screen + Print"));
        Choose(dialog, 19069, "Poll Always");
        Button(dialog, 1)->click();
    });
    Button(sheet.get(), 19067)->click();
    EXPECT_EQ(Find<QTableWidget>(sheet.get(), "19062")->rowCount(), 0);
    // With "Poll Always" in place neither a condition nor a second action may be added.
    EXPECT_FALSE(Button(sheet.get(), 19064)->isEnabled());
    EXPECT_FALSE(Button(sheet.get(), 19067)->isEnabled());
    // Accepted although there is no condition, unlike the raise alarm action in the test above.
    ASSERT_TRUE(sheet->ApplyPages());
    ASSERT_EQ(point.m_Events.GetSize(), 1);
    EXPECT_EQ(point.m_Events[0]->m_Actions[0]->m_Type, CAction::ePollAlways);
}

// Follows the panel name from the page into the browser's filter, where an unescaped quote would
// end the text too early.
TEST_F(PointWizardTest, TheActionBrowserFiltersByTheQuotedPanel)
{
    CKSPointRec point;
    point.m_PanelType = 8;
    CEventActionProp object(&point, "O'Brien", m_db, 1604, "Actions");
    auto sheet = Show({object.CreatePage()});
    // Set before the dialog opens: RecordingBrowse, still installed by the base fixture, hands
    // this choice back as soon as the browse button is clicked.
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Main";
    kstest::WhenModal([](QWidget* dialog) {
        Choose(dialog, 19069, "Screen");
        Button(dialog, 19072)->click();
        EXPECT_EQ(Control(dialog, 19071)->property("text").toString(), "Main");
        // Cancels the action dialog. The recorded browser call stays, and that is all the checks
        // below need.
        Button(dialog, 2)->click();
    });
    Button(sheet.get(), 19067)->click();
    ASSERT_EQ(g_browse.calls.size(), 1u);
    // The quote in O'Brien is doubled, the SQL way to write one inside a quoted text.
    EXPECT_STREQ(g_browse.calls[0].where.GetString(), "PanelName='O''Brien'");
    EXPECT_STREQ(g_browse.calls[0].order.GetString(), "TagName ASC");
    EXPECT_STREQ(g_browse.calls[0].title.GetString(), "Select a screen tag");
}

}  // namespace

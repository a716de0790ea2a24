// Sheets and pages driven through their controls: the modal sheet, the wizard, the
// pinnable sheet with its association, the settings pages and their checks.
#include "sheetwork/gui/DevicePage.h"
#include "sheetwork/gui/KSPinableSheet.h"
#include "sheetwork/gui/KSWizSheet.h"
#include "sheetwork/gui/SettingsPages.h"
#include "sheetwork/gui/SheetworkPages.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/DeviceProperties.h"
#include "sheetwork/GeneralProperties.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/SerialProperties.h"
#include "registry/KSRegAccess.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using kstest::Find;

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        setenv("KS_REGISTRY_DIR", m_registry.path().toUtf8().constData(), 1);
        RegisterSheetworkPages();
    }
    // Runs the sheet; `drive` works on its window while it is open.
    static INT_PTR Run(CKSSheet& sheet, std::function<void(QWidget*)> drive)
    {
        kstest::WhenModal(std::move(drive));
        return sheet.DoModal();
    }
    static void SetText(QWidget* root, const char* name, const char* text)
    {
        if (auto* edit = Find<QLineEdit>(root, name)) {
            edit->setText(text);
            emit edit->textEdited(text);
        } else if (auto* combo = Find<QComboBox>(root, name)) {
            combo->setCurrentText(text);
            emit combo->activated(combo->currentIndex());
        }
    }
    static void Shoot(QWidget* window, const QString& name) { kstest::SaveScreenshot(window, KS_TEST_BINARY_DIR, name); }

    QTemporaryDir m_registry;
    ScriptedUiServices m_ui;
    UiServicesScope m_scope{m_ui};
};

TEST_F(SheetTest, OkWritesEveryPageAndCancelWritesNothing)
{
    CPortProperties port;
    CTimingProperties timing;
    CKSSheet sheet(0, "Protocol Properties");
    sheet.AddPage(port.CreatePage());
    sheet.AddPage(timing.CreatePage());

    EXPECT_EQ(Run(sheet, [](QWidget* w) {
        SetText(w, "BaudRate", "19200");
        SetText(w, "Timeout", "2500");
        kstest::Click(w, "2");
    }), IDCANCEL);
    EXPECT_EQ(port.m_dwBaudRate, 9600u);
    EXPECT_EQ(timing.m_Timeout, 1000u);

    EXPECT_EQ(Run(sheet, [](QWidget* w) {
        Shoot(w, "sheet_port");
        SetText(w, "BaudRate", "19200");
        SetText(w, "PortNumber", "COM4");
        Find<QCheckBox>(w, "EnableParity")->click();
        Find<QComboBox>(w, "Parity")->setCurrentIndex(CPortProperties::PARITY_EVEN);
        Find<QTabWidget>(w, "Pages")->setCurrentIndex(1);
        Shoot(w, "sheet_timing");
        SetText(w, "Timeout", "2500");
        kstest::Click(w, "1");
    }), IDOK);
    EXPECT_EQ(port.m_dwBaudRate, 19200u);
    EXPECT_EQ(port.m_wPortNumber, 4);
    EXPECT_TRUE(port.m_bEnableParity);
    EXPECT_EQ(port.m_eParity, CPortProperties::PARITY_EVEN);
    EXPECT_EQ(timing.m_Timeout, 2500u);
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(SheetTest, ApplyWritesAndKeepsTheSheetOpen)
{
    CTCPIPProperties tcp;
    CKSSheet sheet(0, "TCP/IP");
    sheet.AddPage(tcp.CreatePage());
    bool applyWasOff = false;
    LONG afterApply = 0;
    bool stillOpen = false;
    Run(sheet, [&](QWidget* w) {
        auto* apply = Find<QAbstractButton>(w, "12321");
        applyWasOff = !apply->isEnabled();
        Find<QCheckBox>(w, "UseTCPIP")->click();
        SetText(w, "SocketNumber", "8080");
        apply->click();
        afterApply = tcp.m_iSocketNum;
        stillOpen = w->isVisible() && !apply->isEnabled();
        kstest::Click(w, "2");
    });
    EXPECT_TRUE(applyWasOff);
    EXPECT_EQ(afterApply, 8080);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(tcp.m_bTCPIP);  // Cancel after Apply keeps what was applied
}

TEST_F(SheetTest, ARefusedValueKeepsTheSheetOpenWithTheFocusOnTheControl)
{
    struct Case {
        const char* control;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"BaudRate", "fast", "The baud rate must be a whole number of bits per second from 1 to 4000000."},
        {"PortNumber", "LPT1", "Please choose a port such as COM1."},
        {"StopBits", "1.5", "One and a half stop bits can only be used with 5 data bits."},
        {"TelephoneNumber", "", "Please enter the telephone number the modem should dial."},
        {"TelephoneNumber", "123\rATH", "The telephone number may only hold digits, spaces and the dialling characters + - ( ) , * # P T W."},
        {"RTSCTSDelay", "70000", "The RTS/CTS delay must be a whole number of milliseconds from 0 to 65535."},
        {"Timeout", "0", "The time-out must be a whole number of milliseconds from 1 to 600000."},
        {"Retries", "-1", "The number of retries must be a whole number from 0 to 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        m_ui.Clear();
        CPortProperties port;
        CFlowProperties flow;
        CTimingProperties timing;
        CKSSheet sheet(0, "Protocol Properties");
        sheet.AddPage(port.CreatePage());
        sheet.AddPage(flow.CreatePage());
        sheet.AddPage(timing.CreatePage());
        bool open = false;
        bool focused = false;
        Run(sheet, [&](QWidget* w) {
            if (QString(c.control) == "TelephoneNumber")
                Find<QComboBox>(w, "Media")->setCurrentIndex(CPortProperties::MEDIA_MODEM);
            SetText(w, c.control, c.value);
            kstest::Click(w, "1");
            open = w->isVisible();
            QWidget* control = Find<QWidget>(w, c.control);
            auto* combo = qobject_cast<QComboBox*>(control);
            QWidget* focus = w->focusWidget();
            focused = focus == control || (combo && focus == combo->lineEdit());
            kstest::Click(w, "2");
        });
        EXPECT_TRUE(open);
        EXPECT_TRUE(focused);
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_EQ(m_ui.Texts()[0], c.message);
        EXPECT_EQ(port.m_dwBaudRate, 9600u);  // nothing of a refused sheet is half-written
    }
}

// A refused OK writes nothing, not even the pages before the refusing one, and a
// Cancel after it leaves every object as it was.
TEST_F(SheetTest, ARefusedOkWritesNoPageAndCancelAfterItChangesNothing)
{
    CPortProperties port;
    CFlowProperties flow;
    CTimingProperties timing;
    CKSSheet sheet(0, "Protocol Properties");
    sheet.AddPage(port.CreatePage());
    sheet.AddPage(flow.CreatePage());
    sheet.AddPage(timing.CreatePage());
    bool open = false;
    EXPECT_EQ(Run(sheet, [&](QWidget* w) {
        SetText(w, "BaudRate", "19200");
        SetText(w, "RTSCTSDelay", "25");
        SetText(w, "Timeout", "0");
        kstest::Click(w, "1");
        open = w->isVisible();
        kstest::Click(w, "2");
    }), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(port.m_dwBaudRate, 9600u);
    EXPECT_EQ(flow.m_dwRTSCTSDelay, CFlowProperties().m_dwRTSCTSDelay);
    EXPECT_EQ(timing.m_Timeout, 1000u);
}

// Only what the user can change is checked: a disabled socket number or a
// read-only page holding a value the checks would refuse still closes with OK.
TEST_F(SheetTest, DisabledAndReadOnlyValuesAreNotChecked)
{
    CTCPIPProperties tcp;
    tcp.m_bTCPIP = FALSE;
    tcp.m_iSocketNum = 0;
    CTimingProperties timing;
    timing.m_Timeout = 0;
    timing.SetAccess(1);
    CKSSheet sheet(0, "Stored values");
    sheet.AddPage(tcp.CreatePage());
    sheet.AddPage(timing.CreatePage());
    EXPECT_EQ(Run(sheet, [](QWidget* w) { kstest::Click(w, "1"); }), IDOK);
    EXPECT_TRUE(m_ui.Texts().empty());
    EXPECT_EQ(tcp.m_iSocketNum, 0);
    EXPECT_EQ(timing.m_Timeout, 0u);
}

TEST_F(SheetTest, DataLoggingPageRefusesNumbersBeyondTheirBytes)
{
    const struct {
        const char* control;
        const char* value;
        const char* message;
    } cases[] = {
        {"LogFirst", "256", "The first value must be a whole number from 0 to 255."},
        {"LogSecond", "-1", "The second value must be a whole number from 0 to 255."},
        {"LogThird", "65536", "The third value must be a whole number from 0 to 65535."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_ui.Clear();
        CHarloLogProperties log;
        CKSSheet sheet(0, "External Device Properties");
        sheet.AddPage(log.CreatePage());
        Run(sheet, [&](QWidget* w) {
            SetText(w, "LogText", "kept back");
            SetText(w, c.control, c.value);
            kstest::Click(w, "1");
            kstest::Click(w, "2");
        });
        ASSERT_EQ(m_ui.Texts().size(), 1u);
        EXPECT_EQ(m_ui.Texts()[0], c.message);
        EXPECT_EQ(log.m_strLogText, "");
    }
}

// The port list offers only names the page can store.
TEST_F(SheetTest, PortListOffersOnlyComNames)
{
    CKSRegAccess reg;
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/ttyUSB0", "USB0");
    reg.SetKeyValue(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/ttyUSB1", "COM7");
    CPortProperties port;
    CKSSheet sheet(0, "Ports");
    sheet.AddPage(port.CreatePage());
    QStringList offered;
    Run(sheet, [&](QWidget* w) {
        auto* list = Find<QComboBox>(w, "PortNumber");
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        kstest::Click(w, "2");
    });
    EXPECT_TRUE(offered.contains("COM7"));
    EXPECT_FALSE(offered.contains("USB0"));
}

// A wizard page that records the notices it gets and can refuse to move on.
class CStepPage : public CKSQtPage {
public:
    CStepPage(CKSProperties* owner, const char* caption) : CKSQtPage(owner, 32000, caption) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties*) override { ++applied; return true; }
    LRESULT OnRegisteredMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == NMWIZBUTTONPRESSED)
            notices.push_back(static_cast<UINT>(wParam));
        return refuse ? -1 : 0;
    }
    std::vector<UINT> notices;
    int applied = 0;
    bool refuse = false;

protected:
    void BuildControls(QWidget* page) override { (new QLineEdit(page))->setObjectName("Step"); }
};

TEST_F(SheetTest, WizardStepsWithBackNextAndFinishes)
{
    CPortProperties port;
    CStepPage middle(nullptr, "Middle");
    CTimingProperties timing;
    CKSWizSheet wizard(0, "New Port", nullptr, 0);
    wizard.AddPage(port.CreatePage());
    wizard.AddPage(&middle);
    wizard.AddPage(timing.CreatePage());

    struct Buttons { bool back, next, finish; };
    std::vector<Buttons> seen;
    auto buttons = [](QWidget* w) {
        return Buttons{Find<QAbstractButton>(w, "12323")->isEnabled(), Find<QAbstractButton>(w, "12324")->isEnabled(),
                       Find<QAbstractButton>(w, "12325")->isEnabled()};
    };
    const INT_PTR result = Run(wizard, [&](QWidget* w) {
        seen.push_back(buttons(w));
        SetText(w, "BaudRate", "38400");
        kstest::Click(w, "12324");  // to the middle page
        seen.push_back(buttons(w));
        middle.refuse = true;
        kstest::Click(w, "12324");  // the page keeps the wizard where it is
        middle.refuse = false;
        kstest::Click(w, "12323");  // back to the first
        kstest::Click(w, "12324");
        kstest::Click(w, "12324");  // the last page
        seen.push_back(buttons(w));
        Shoot(w, "wizard_timing");
        SetText(w, "Retries", "7");
        kstest::Click(w, "12325");
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(!seen[0].back && seen[0].next && !seen[0].finish);
    EXPECT_TRUE(seen[1].back && seen[1].next && !seen[1].finish);
    EXPECT_TRUE(seen[2].back && !seen[2].next && seen[2].finish);
    EXPECT_EQ(middle.notices, (std::vector<UINT>{ID_WIZNEXT, ID_WIZBACK, ID_WIZNEXT}));
    EXPECT_EQ(port.m_dwBaudRate, 38400u);
    EXPECT_EQ(timing.m_Retrys, 7u);
    EXPECT_EQ(middle.applied, 1);
}

TEST_F(SheetTest, WizardCancelLeavesTheObjectsAndAllowFinishOffersFinishEarly)
{
    CPortProperties port;
    CTimingProperties timing;
    CKSPropertiesArray objects;
    objects.Add(&port);
    objects.Add(&timing);
    CKSWizSheet wizard(0, "New Port", nullptr, 0);
    wizard.AddPageSet(&objects, true);
    EXPECT_EQ(wizard.GetPageCount(), 2);
    EXPECT_EQ(Run(wizard, [](QWidget* w) {
        SetText(w, "BaudRate", "1200");
        kstest::Click(w, "12324");
        SetText(w, "Timeout", "5");
        kstest::Click(w, "2");
    }), IDCANCEL);
    EXPECT_EQ(port.m_dwBaudRate, 9600u);
    EXPECT_EQ(timing.m_Timeout, 1000u);

    wizard.AllowFinish(1);
    EXPECT_EQ(Run(wizard, [](QWidget* w) {
        SetText(w, "BaudRate", "1200");
        kstest::Click(w, "12325");
    }), ID_WIZFINISH);
    EXPECT_EQ(port.m_dwBaudRate, 1200u);
}

struct CallbackLog {
    std::vector<std::pair<bool, bool>> calls;
    static void Record(void* context, bool applied, bool closed)
    {
        static_cast<CallbackLog*>(context)->calls.emplace_back(applied, closed);
    }
};

TEST_F(SheetTest, PinnedSheetStaysOpenAndCallsItsAssociationBack)
{
    CTimingProperties timing;
    CFlowProperties flow;
    CKSPropertiesArray objects;
    objects.Add(&timing);
    objects.Add(&flow);
    CallbackLog log;
    CAssociation association;
    association.Construct(&objects, &CallbackLog::Record, &log);
    EXPECT_FALSE(CAssociation::IsActive());
    ASSERT_TRUE(association.CreateSheet("Object Properties"));
    EXPECT_TRUE(CAssociation::IsActive());
    EXPECT_TRUE(association.ActiveAssociation());

    QWidget* w = association.GetSheet()->GetWindow();
    ASSERT_NE(w, nullptr);
    Shoot(w, "pinnable_timing");
    SetText(w, "Timeout", "300");
    kstest::Click(w, "12321");  // Apply
    EXPECT_EQ(timing.m_Timeout, 300u);
    EXPECT_EQ(association.GetSheet()->SetKeepState(true), false);
    SetText(w, "Retries", "9");
    kstest::Click(w, "1");  // OK while pinned
    EXPECT_EQ(timing.m_Retrys, 9u);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(association.GetSheet()->IsKeepOn());

    association.GetSheet()->SetKeepState(false);
    kstest::Click(w, "1");  // OK unpinned closes
    QApplication::processEvents();
    EXPECT_FALSE(CAssociation::IsActive());
    EXPECT_FALSE(association.ActiveAssociation());
    EXPECT_EQ(log.calls, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}, {true, false}, {false, true}}));

    log.calls.clear();
    ASSERT_TRUE(association.CreateSheet("Object Properties"));
    kstest::Click(association.GetSheet()->GetWindow(), "2");
    QApplication::processEvents();
    EXPECT_EQ(log.calls, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_FALSE(CAssociation::IsActive());
}

TEST_F(SheetTest, ChangingTheModelWarnsAsTheDriverGradesIt)
{
    struct Case {
        WORD warning;
        int answer;
        LONG expectedModel;
        size_t messages;
    };
    const Case cases[] = {
        {0, IDOK, 2, 0},
        {4, IDOK, 2, 1},
        {6, IDOK, 2, 1},
        {8, IDYES, 2, 1},
        {8, IDNO, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        m_ui.Clear();
        m_ui.QueueAnswer(c.answer);
        CDeviceProperties device;
        CStringArray models;
        models.Add("ZX-100");
        models.Add("ZX-200 Compact");
        device.SetModelList(models);
        device.m_nModelIndex = 1;
        device.m_ModelWarnings.Add(0);
        device.m_ModelWarnings.Add(c.warning);
        device.m_ModelWarnings.Add(0);
        device.m_ModelWarnings.Add(0);
        CKSSheet sheet(0, "External Device Properties");
        sheet.AddPage(device.CreatePage());
        Run(sheet, [&](QWidget* w) {
            auto* model = Find<QComboBox>(w, "Model");
            model->setCurrentIndex(1);
            emit model->activated(1);
            if (c.warning == 0)
                Shoot(w, "sheet_device");
            kstest::Click(w, "1");
        });
        EXPECT_EQ(device.m_nModelIndex, c.expectedModel);
        EXPECT_EQ(device.m_strModelName, models[c.expectedModel - 1]);
        EXPECT_EQ(m_ui.Texts().size(), c.messages);
    }
}

TEST_F(SheetTest, ReadOnlyAccessDisablesTheInputs)
{
    CPortProperties port;
    port.SetAccess(1);
    CTCPIPProperties tcp;
    CKSSheet sheet(0, "Read only");
    sheet.AddPage(port.CreatePage());
    sheet.AddPage(tcp.CreatePage());
    std::vector<QString> enabled;
    Run(sheet, [&](QWidget* w) {
        for (const char* name : {"PortNumber", "BaudRate", "EnableParity", "Parity", "Media", "TelephoneNumber"}) {
            if (Find<QWidget>(w, name)->isEnabled())
                enabled.push_back(name);
        }
        if (!Find<QWidget>(w, "UseTCPIP")->isEnabled())
            enabled.push_back("UseTCPIP (should be enabled)");
        kstest::Click(w, "2");
    });
    EXPECT_TRUE(enabled.empty()) << enabled.front().toStdString();
}

TEST_F(SheetTest, ScreenshotsOfTheRemainingPages)
{
    CFlowProperties flow;
    CTCPIPProperties tcp;
    CTimeoutOnlyProperties timeout;
    for (auto [object, name] : {std::pair<CKSProperties*, const char*>{&flow, "sheet_flow"}, {&tcp, "sheet_tcpip"}, {&timeout, "sheet_timeout"}}) {
        CKSSheet sheet(0, "Protocol Properties");
        sheet.AddPage(object->CreatePage());
        EXPECT_EQ(Run(sheet, [name = name](QWidget* w) {
            EXPECT_FALSE(kstest::SaveScreenshot(w, KS_TEST_BINARY_DIR, name).isEmpty());
            kstest::Click(w, "1");
        }), IDOK);
    }
}

TEST_F(SheetTest, WithoutPagesTheSheetIsNotCreated)
{
    CKSSheet sheet(0, "Empty");
    EXPECT_EQ(sheet.DoModal(), 0);
    CKSWizSheet wizard(0, "Empty");
    EXPECT_EQ(wizard.DoModal(), 0);
}

}  // namespace

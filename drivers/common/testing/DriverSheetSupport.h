// The GUI checks of a driver's property sheet: the sheet shown as `vantrel driver
// sheet` shows it (pages registered first, then a fresh driver), driven through its
// controls while it is open, with a picture of it in <build>/screenshots/.
#pragma once

#include "OtherMakerTestSupport.h"
#include "larkpost/UiServices.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/gui/SheetworkPages.h"

#include <QLineEdit>
#include <QTabWidget>

#include <functional>

namespace driver_test {

class DriverSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        RegisterSheetworkPages();
    }

    // Opens the sheet of a fresh `dllName` driver on its last page, pictures it as
    // `picture`, lets `drive` work on the open window, then presses `button` ("1"
    // OK, "2" Cancel); returns the driver and the sheet's status.
    DriverPtr RunSheet(const char* dllName, const char* picture, std::function<void(QWidget*)> drive, const char* button, DWORD& status)
    {
        DriverPtr driver = LoadDriver(dllName);
        if (!driver)
            return driver;
        kstest::WhenModal([&](QWidget* w) {
            if (auto* tabs = w->findChild<QTabWidget*>())
                tabs->setCurrentIndex(tabs->count() - 1);
            EXPECT_FALSE(kstest::SaveScreenshot(w, KS_TEST_BINARY_DIR, picture).isEmpty());
            drive(w);
            kstest::Click(w, button);
        });
        status = driver->DisplayModalPropertySheet(0);
        return driver;
    }

    static void SetText(QWidget* root, const char* name, const char* text)
    {
        auto* edit = kstest::Find<QLineEdit>(root, name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        emit edit->textEdited(text);
    }

    ScriptedUiServices m_ui;
    UiServicesScope m_scope{m_ui};
};

}  // namespace driver_test

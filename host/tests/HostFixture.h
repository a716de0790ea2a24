// The host window's tests: the sample project in a folder and registry of their
// own, the Qt program's services with scripted message boxes, and the window.
#pragma once

#include "MainWindow.h"
#include "SampleFixture.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "larkpost/UiServices.h"
#include "qtui/QtProgram.h"
#include "qtui/testing/GuiTestSupport.h"

#include <QListWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Gives each test its own sample database and registry values, and builds the main window only
// when a test asks for it. SetUp must finish before Window is called, since it creates the Qt
// program and puts the scripted services in place. The static helpers flatten the window's tree
// and report list into strings that tests can compare or search.
class HostFixture : public testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        SampleFixture::RegisterSampleProtocols(m_work.Path());
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        m_project = m_work / "sample.mdb";
        ASSERT_EQ(CreateSampleProject(m_project.c_str()), KSDB_OK);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Translation Location",
                                   "Location", SampleLanguageFolder(m_project.c_str()).c_str());
        // A pseudo-terminal has no RS-485 mode to toggle RTS with.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        m_program = std::make_unique<CQtProgramScope>();
        m_servicesScope = std::make_unique<UiServicesScope>(m_ui);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window is a widget and must go while the Qt program exists. A
        // failed ASSERT in SetUp still leads here, where resetting an empty pointer does nothing.
        m_window.reset();
        m_servicesScope.reset();
        m_program.reset();
    }

    // Built on the first call, so a test can save settings beforehand. watchNetwork counts only on
    // a call that builds; after m_window.reset() the next call builds anew.
    CHostMainWindow& Window(bool watchNetwork = false)
    {
        if (!m_window)
            m_window = std::make_unique<CHostMainWindow>(watchNetwork);
        return *m_window;
    }

    // The tree's texts, one line per item, indented by depth.
    static std::string TreeText(QTreeWidget* tree)
    {
        std::string text;
        // A std::function, because the lambda has to name itself to recurse. Depth 2 gives four
        // spaces before the text.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            text += std::string(static_cast<size_t>(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return text;
    }

    static std::vector<std::string> ReportLines(QListWidget* list)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }

    // Case matters, and lines hidden by the filter are searched too, as hidden items stay in the
    // list.
    static bool HasReport(QListWidget* list, const std::string& part)
    {
        for (const std::string& line : ReportLines(list))
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the registry and the folder outlast the rest.
    ScopedRegistry m_registry;
    TempFolder m_work;
    std::string m_project;
    ScriptedUiServices m_ui;
    std::unique_ptr<CQtProgramScope> m_program;
    std::unique_ptr<UiServicesScope> m_servicesScope;
    std::unique_ptr<CHostMainWindow> m_window;
};

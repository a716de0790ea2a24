// The fixture the screen editors' gui tests share: the sample project, made once
// per test suite in a fresh folder and opened; and, per test, a fresh registry
// folder and a scripted host that has loaded the editor plug-in by name.
#pragma once

#include "EditorPlugin.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "sample/SampleProject.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace kstest {

// What a shell command writes to its standard output (the PDF readers of poppler).
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The sample project of one test suite; its folder is named after the suite.
class SampleProjectSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::string name = suite ? suite->name() : "editor";
        for (char& c : name)
            if (c == '/')
                c = '-';
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_dir = pattern;
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        const std::string project = s_dir + "/sample.mdb";
        ASSERT_EQ(CreateSampleProject(project.c_str()), KSDB_OK);
        ASSERT_EQ(KSDBConnectToDatabase(s_db, project.c_str()), KSDB_OK);
    }
    static void TearDownTestSuite()
    {
        if (s_db)
            KSDBDisconnectFromDatabase(s_db);
        s_db = nullptr;
        std::filesystem::remove_all(s_dir);
    }

    inline static std::string s_dir;
    inline static CDaoDatabase* s_db = nullptr;
};

// A host of one editor plug-in over the sample project, with a registry of the
// test's own.
class EditorHostTest : public SampleProjectSuite {
protected:
    explicit EditorHostTest(const char* plugin) : m_plugin(plugin) {}

    void SetUp() override
    {
        m_registry = s_dir + "/registry-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_registry);
        std::filesystem::permissions(m_registry, std::filesystem::perms::owner_all);
        setenv("KS_REGISTRY_DIR", m_registry.c_str(), 1);
        host = std::make_unique<CScriptedHost>();
        // Shown, so the windows get their layout as on a screen.
        host->Area()->resize(1400, 1000);
        host->Area()->show();
        CString error;
        ASSERT_TRUE(host->LoadPlugin(m_plugin, &error)) << error.GetString();
    }
    void TearDown() override
    {
        if (!host)
            return;
        for (QMdiSubWindow* sub : host->Area()->subWindowList())
            sub->close();
        CScriptedHost::ProcessEvents();
        host.reset();
    }

    // The host's record of a window on the screen, titled after it; the records
    // live as long as the test's windows, as the host's do.
    CZELSimple& NewRecord(CKSScreenRec* screen, int type, bool readOnly)
    {
        CZELSimple& record = m_records.emplace_back();
        record.title = CString("Screen ") + screen->m_TagName;
        record.database = s_db;
        record.screenType = static_cast<EScreenType>(type);
        record.screenRecord = screen;
        record.readOnly = readOnly ? 1 : 0;
        return record;
    }

    std::string m_registry;
    std::deque<CZELSimple> m_records;
    std::unique_ptr<CScriptedHost> host;

private:
    const char* m_plugin;
};

}  // namespace kstest

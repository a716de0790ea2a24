// What the page tests share: a project with a few points on two panels, the
// scripted message boxes, a recording point browser and point wizard, and sheets
// shown offscreen.
#pragma once

#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "larkpost/UiServices.h"
#include "propertyeditors/PointWizard.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/KSSheet.h"
#include "sheetwork/gui/KSQtSheet.h"
#include "sheetwork/gui/SheetworkPages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One call of the point browser as the page made it.
struct SBrowseCall {
    CString title;
    CString where;
    CString order;
    CString preset;
    const CRuntimeClass* recordClass = nullptr;
    CWnd* parent = nullptr;
    DWORD flags = 99;
    bool keptOpen = false;  // the pinned sheet's keep state while the browser ran
};

// The browser's answer, and what it saw.
struct SBrowseScript {
    // With this default a test that scripts nothing gets a cancelled browse, and RecordingBrowse
    // leaves the caller's array as it was.
    UINT answer = KSDB_BROWSE_CANCELLED;
    CString choice;
    // Not owned. While it is null, keptOpen is recorded as false, so a test about pinning has to
    // set it before the browser runs and keep the sheet alive until then.
    CKSQtSheet* sheet = nullptr;
    std::vector<SBrowseCall> calls;
};
inline SBrowseScript g_browse;

inline UINT RecordingBrowse(CDaoDatabase*, const char* title, CStringArray& result, CRuntimeClass* recordClass,
                            const char* where, const char* orderBy, CWnd* parent, DWORD flags)
{
    // The first entry of the array is saved as the preset before an accepted answer overwrites it.
    // A null where or order is recorded as an empty string, so tests can compare either without a
    // null check.
    SBrowseCall call{title, where ? where : "", orderBy ? orderBy : "", result.IsEmpty() ? CString() : result[0],
                     recordClass, parent, flags, g_browse.sheet && g_browse.sheet->IsKeepOn()};
    g_browse.calls.push_back(call);
    if (g_browse.answer == KSDB_OK) {
        result.RemoveAll();
        result.Add(g_browse.choice);
    }
    return g_browse.answer;
}

struct SWizardCall {
    CString tag;
    CString pointPanel;
    CString panel;
    // The caller's list itself, not a copy: reading it after the call shows what the list holds by
    // then.
    CStringList* devices = nullptr;
    ProtocolInfoCreator creator = nullptr;
    void* context = nullptr;
    EScreenType screenType = EScreenType::eGraphic640;
};
struct SWizardScript {
    // PointWizardTest shows 1 as the result of a cancelled wizard and 0 as that of a finished one.
    unsigned answer = 1;
    CString newTag;
    std::vector<SWizardCall> calls;
};
inline SWizardScript g_wizard;

inline unsigned RecordingWizard(CDaoDatabase*, CKSPointRec* point, const char* panel, CStringList* devices,
                                ProtocolInfoCreator creator, void* context, EScreenType panelType)
{
    // Recorded before newTag is applied, so the call shows the tag the page passed in.
    g_wizard.calls.push_back({point->m_TagName, point->m_PanelName, panel, devices, creator, context, panelType});
    // An empty newTag means no renaming. Any other is written to the caller's record whatever the
    // answer is, even a cancelled one.
    if (!g_wizard.newTag.IsEmpty())
        point->m_TagName = g_wizard.newTag;
    return g_wizard.answer;
}

// The numeric id serves as the lookup name: id 1156 is searched for as "1156".
inline QWidget* Control(QWidget* root, UINT id) { return kstest::Find<QWidget>(root, QString::number(id)); }
// The id must belong to a line edit under root; the cast result is used without a null check.
inline QString Text(QWidget* root, UINT id) { return qobject_cast<QLineEdit*>(Control(root, id))->text(); }
inline bool Checked(QWidget* root, UINT id) { return qobject_cast<QAbstractButton*>(Control(root, id))->isChecked(); }

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kstest::App();
        RegisterSheetworkPages();  // the modal sheet's runner
        RegisterAttrimonPages();
        char pattern[] = "/tmp/attrimon-test-XXXXXX";
        // mkdtemp writes the unique name into the X characters, which is why the pattern is a
        // writable local array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, (m_dir + "/project.mdb").c_str()), KSDB_OK);
        // Tags differ in data type so pages can filter by it. "Other" sits on a second panel, and
        // the quote in "O'Brien" exercises filters that must escape it.
        const struct {
            const char* tag;
            const char* panel;
            CKSPointRec::eData type;
        } points[] = {
            {"Pump", "Line 4", CKSPointRec::eBit},        {"Level", "Line 4", CKSPointRec::eFloat},
            {"Count", "Line 4", CKSPointRec::e8Unsigned}, {"Name", "Line 4", CKSPointRec::eText},
            {"Quoted", "O'Brien", CKSPointRec::eBit},     {"Other", "Line 5", CKSPointRec::e16Signed},
        };
        for (const auto& p : points) {
            CKSPointRec point;
            point.m_TagName = p.tag;
            point.m_PanelName = p.panel;
            point.m_DeviceName = "PLC";
            point.m_DataType = p.type;
            ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK) << p.tag;
        }
        m_context.database = m_db;
        m_context.panelName = "Line 4";
        m_context.devices = &m_devices;
        m_context.context = this;
        m_context.screenType = EScreenType::eGraphic640;
        m_info.SetPanelType(EScreenType::eGraphic640);
        // Both scripts are globals shared by the whole test program, so answers and calls from an
        // earlier test have to be wiped here.
        g_browse = SBrowseScript{};
        g_wizard = SWizardScript{};
        KSDBSetBrowseFunction(&RecordingBrowse);
        SetPointWizardFunction(&RecordingWizard);
    }
    void TearDown() override
    {
        KSDBSetBrowseFunction(nullptr);
        SetPointWizardFunction(nullptr);
        // A fatal failure in SetUp still leads here, possibly before the database was created. The
        // disconnect comes before the directory that holds the file is removed.
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }

    // A modal-kind sheet over the pages, shown without running a loop.
    static std::unique_ptr<CKSQtSheet> Show(std::vector<CKSPage*> pages, const char* caption = "Object")
    {
        auto sheet = std::make_unique<CKSQtSheet>(CKSQtSheet::Kind::Modal, caption, pages, nullptr, 0);
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }
    static void Type(QWidget* root, UINT id, const QString& text)
    {
        auto* edit = kstest::Find<QLineEdit>(root, QString::number(id));
        ASSERT_NE(edit, nullptr) << id;
        // setText alone does not emit textEdited, which Qt keeps for changes by the user, so the
        // signal is emitted by hand to reach the page's typing handlers.
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static void Shoot(QWidget* window, const QString& name) { kstest::SaveScreenshot(window, KS_TEST_BINARY_DIR, name); }

    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
    CStringList m_devices;
    SCEPointData m_context;
    SPanelInfo m_info;
    ScriptedUiServices m_ui;
    // Built from m_ui, so it must stay declared after it: members are destroyed in reverse order,
    // and the scope goes first.
    UiServicesScope m_scope{m_ui};
};

// Shared fixtures of the spreadsheet tests: a fresh project database with points, a
// sheet owner that answers like a host, a progress bar that records, scripted boxes.
#pragma once

#include "GridDataSource.h"
#include "PointStore.h"
#include "SheetOwner.h"
#include "database/KSDB.h"
#include "database/KSPointRec.h"
#include "larkpost/UiServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A progress bar that keeps every call.
struct RecordingProgress : CSheetProgress {
    int low = -1, high = -1, step = 0, steps = 0, pos = -1;
    void SetRange32(int l, int h) override { low = l, high = h; }
    void SetStep(int s) override { step = s; }
    void StepIt() override { ++steps; }
    void SetPos(int p) override { pos = p; }
};

// A grid that remembers what it was told and grows when a row is added.
struct FakeGrid : CGridControl {
    long rows = 2, cols = 1, row = 0, col = 0, mouseRow = 0, mouseCol = 1;
    std::map<long, long> widths;
    std::map<std::pair<long, long>, CString> texts;
    std::map<std::pair<long, long>, COLORREF> colours;
    std::vector<std::pair<CString, long>> added;
    long resizing = 0;
    long GetRows() const override { return rows; }
    void SetRows(long r) override { rows = r; }
    long GetCols() const override { return cols; }
    void SetCols(long c) override { cols = c; }
    long GetRow() const override { return row; }
    void SetRow(long r) override { row = r; }
    long GetCol() const override { return col; }
    void SetCol(long c) override { col = c; }
    void SetColWidth(long c, long twips) override { widths[c] = twips; }
    void SetCellBackColor(COLORREF colour) override { colours[{row, col}] = colour; }
    CString GetTextMatrix(long r, long c) const override
    {
        auto it = texts.find({r, c});
        return it == texts.end() ? CString() : it->second;
    }
    void SetTextMatrix(long r, long c, const CString& text) override { texts[{r, c}] = text; }
    void AddItem(const CString& text, long index) override
    {
        added.emplace_back(text, index);
        ++rows;
    }
    void SetAllowUserResizing(long mode) override { resizing = mode; }
    int GetLogPixelsX() const override { return 96; }
    long GetMouseRow() const override { return mouseRow; }
    long GetMouseCol() const override { return mouseCol; }
};

// The sheet's frame as a host would answer it: panel types by name, a log of codes.
struct FakeOwner : CSheetOwner {
    CZELSimple record;
    std::map<std::string, int> screenTypes;
    std::vector<int> codes;

    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    BOOL IsGlobalView() const override { return record.pointFilter.IsEmpty(); }
    CString GetNewPointPanel() const override { return record.defaultPanel; }
    CString GetNewPointDevice() const override { return record.defaultDevice; }
    int NotifyHost(int code, void* payload) override
    {
        codes.push_back(code);
        if (code == APPN_GETSCREENTYPE) {
            auto* query = static_cast<SAppScreenTypeQuery*>(payload);
            auto it = screenTypes.find(query->panel.str());
            if (it != screenTypes.end())
                query->screenType = it->second;
        }
        return 0;
    }
    int CountOf(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gridella-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
        m_path = m_dir + "/project.mdb";
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, m_path.c_str()), KSDB_OK);
        m_owner.record.database = m_db;
    }
    void TearDown() override
    {
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }

    static CKSPointRec* NewPoint(const char* tag, const char* panel, const char* device = "Plc1",
                                 const char* description = "")
    {
        auto* point = new CKSPointRec;
        point->m_TagName = tag;
        point->m_PanelName = panel;
        point->m_DeviceName = device;
        point->m_Description = description;
        return point;
    }
    void WritePoint(const char* tag, const char* panel, const char* device = "Plc1", const char* description = "")
    {
        std::unique_ptr<CKSPointRec> point(NewPoint(tag, panel, device, description));
        ASSERT_EQ(KSDBWriteRecord(m_db, point.get()), KSDB_OK) << tag;
    }

    // The stored points as "panel/tag/device/description", in key order.
    std::vector<std::string> Stored() const { return StoredIn(m_db); }
    static std::vector<std::string> StoredIn(CDaoDatabase* db)
    {
        KSDBRecordList list;
        EXPECT_EQ(KSDBReadRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, "PanelName, TagName", nullptr, nullptr),
                  KSDB_OK);
        std::vector<std::string> rows;
        while (!list.IsEmpty()) {
            std::unique_ptr<CKSRecord> record(list.RemoveHead());
            auto* point = static_cast<CKSPointRec*>(record.get());
            rows.push_back(point->m_PanelName.str() + "/" + point->m_TagName.str() + "/" + point->m_DeviceName.str() +
                           "/" + point->m_Description.str());
        }
        return rows;
    }
    // The tags of the store's rows in grid order.
    static std::vector<std::string> Tags(const CPointStore& store)
    {
        std::vector<std::string> tags;
        for (int i = 0; i < store.GetCount(); ++i) {
            CKSPointRec* point = nullptr;
            if (store.GetRowPoint(i, point) && point)
                tags.push_back(point->m_TagName.str());
        }
        return tags;
    }

    std::string m_dir;
    std::string m_path;
    CDaoDatabase* m_db = nullptr;
    FakeOwner m_owner;
    ScriptedUiServices m_ui;
    UiServicesScope m_uiScope{m_ui};
};

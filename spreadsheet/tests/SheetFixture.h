// Shared fixtures of the spreadsheet tests: a fresh project database with points, a
// sheet owner that answers like a host, a progress bar that records, scripted boxes.
#pragma once

#include "GridDataSource.h"
#include "PointSheet.h"
#include "protocolinfo/ProtocolInfo.h"
#include "PointStore.h"
#include "SheetOwner.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "larkpost/UiServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// A progress bar that keeps every call.
struct RecordingProgress : CSheetProgress {
    // The value -1 in low, high and pos means the setter was not called. StepIt only raises steps
    // and leaves pos alone, so a test reads stepping and positioning apart.
    int low = -1, high = -1, step = 0, steps = 0, pos = -1;
    void SetRange32(int l, int h) override { low = l, high = h; }
    void SetStep(int s) override { step = s; }
    void StepIt() override { ++steps; }
    void SetPos(int p) override { pos = p; }
};

// A grid that remembers what it was told and grows when a row is added.
struct FakeGrid : CGridControl {
    long rows = 2, cols = 1, row = 0, col = 0, mouseRow = 0, mouseCol = 1;
    // Keyed by column, so a second width for the same column replaces the first.
    std::map<long, long> widths;
    // Sparse, keyed by {row, col}. Lowering rows erases nothing here, so a text written earlier
    // stays readable.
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
    // Colours the current cell, so the code under test must call SetRow and SetCol first. With row
    // 2 and col 1 the colour lands under {2, 1}.
    void SetCellBackColor(COLORREF colour) override { colours[{row, col}] = colour; }
    CString GetTextMatrix(long r, long c) const override
    {
        // A cell that was never written reads as an empty string, and there is no range check
        // against rows or cols.
        auto it = texts.find({r, c});
        return it == texts.end() ? CString() : it->second;
    }
    void SetTextMatrix(long r, long c, const CString& text) override { texts[{r, c}] = text; }
    void AddItem(const CString& text, long index) override
    {
        // The text is logged with its index but put into no cell, and existing texts are not
        // shifted down. Only the row count follows: 2 rows become 3.
        added.emplace_back(text, index);
        ++rows;
    }
    void SetAllowUserResizing(long mode) override { resizing = mode; }
    // At 96 pixels an inch one pixel is 15 twips (1440 / 96), which gives column widths the same
    // result on every machine.
    int GetLogPixelsX() const override { return 96; }
    long GetMouseRow() const override { return mouseRow; }
    long GetMouseCol() const override { return mouseCol; }
};

// The sheet's frame as a host would answer it: panel types by name, a log of codes.
struct FakeOwner : CSheetOwner {
    CZELSimple record;
    std::map<std::string, int> screenTypes;
    // The devices of each panel, as APPN_GETDEVICES answers them.
    std::map<std::string, std::vector<const char*>> devices;
    std::vector<int> codes;

    // The const_cast is needed because the override is const but hands out a record that callers
    // may change.
    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    // An empty point filter means the global view, so a test switches to a panel's sheet by
    // filling record.pointFilter.
    BOOL IsGlobalView() const override { return record.pointFilter.IsEmpty(); }
    CString GetNewPointPanel() const override { return record.defaultPanel; }
    CString GetNewPointDevice() const override { return record.defaultDevice; }
    // Logs the code before looking at the payload, so codes keeps arrival order and repeats, even
    // for codes not handled here. The code decides which struct the payload is cast to, so the two
    // must match.
    int NotifyHost(int code, void* payload) override
    {
        codes.push_back(code);
        if (code == APPN_GETSCREENTYPE) {
            auto* query = static_cast<SAppScreenTypeQuery*>(payload);
            auto it = screenTypes.find(query->panel.str());
            // A panel missing from screenTypes leaves the query's screenType as the caller set it.
            if (it != screenTypes.end())
                query->screenType = it->second;
        } else if (code == APPN_GETDEVICES) {
            auto* list = static_cast<SAppNameList*>(payload);
            // operator[] adds an empty entry for an unknown name, so such a panel simply yields no
            // devices.
            for (const char* device : devices[list->name.str()])
                list->names.AddTail(CString(device));
        }
        return 0;
    }
    int CountOf(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/gridella-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Set before KSDBInit so that anything reading the variable from here on finds this test's
        // folder. The final 1 overwrites the value left by the test before.
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
        m_path = m_dir + "/project.mdb";
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, m_path.c_str()), KSDB_OK);
        m_owner.record.database = m_db;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ended SetUp early, and m_db is then still null. The
        // disconnect comes before the folder with the database file is deleted.
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }

    // The caller owns the returned point: WritePoint frees it after the write, while Add passes it
    // to the store.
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
        // The assertion leaves only this helper; the calling test goes on, with the failure
        // recorded against the tag.
        ASSERT_EQ(KSDBWriteRecord(m_db, point.get()), KSDB_OK) << tag;
    }

    // The stored points as "panel/tag/device/description", in key order.
    std::vector<std::string> Stored() const { return StoredIn(m_db); }
    static std::vector<std::string> StoredIn(CDaoDatabase* db)
    {
        KSDBRecordList list;
        // Sorted by panel, then tag, so Line1/Valve comes before Line2/Fan whatever order they
        // were written in. The class passed here is what makes the static_cast below valid.
        EXPECT_EQ(KSDBReadRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, "PanelName, TagName", nullptr, nullptr),
                  KSDB_OK);
        std::vector<std::string> rows;
        while (!list.IsEmpty()) {
            // RemoveHead hands the record over, and the unique_ptr frees it once its row is built.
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
            // Rows without a point are skipped, so the result can be shorter than GetCount and its
            // indexes need not be grid rows.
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
    // Declared after m_ui because it refers to it: members are destroyed in reverse, so the scope
    // ends while the scripted services still exist.
    UiServicesScope m_uiScope{m_ui};
};

// A driver whose addresses are "N7:<number>", counting on by the last step.
struct FakeProtocol : CProtocolInfo {
    bool ValidateAddress(const char* address, CString& error, int) override
    {
        // Only the prefix is tested, so "N7:abc" passes while "X1" and "B3" fail. The error text
        // is written on failure alone.
        if (CString(address).Left(3) == "N7:")
            return true;
        error = "File type expected";
        return false;
    }
    bool IncAddress(CString& next, CString& previous, CString& current, CString&, int) override
    {
        const long a = std::atol(previous.Mid(3)), b = std::atol(current.Mid(3));
        // Adds the last difference once more: after N7:10 and N7:15 comes 2 * 15 - 10, or N7:20.
        // Two equal addresses give the same address again.
        next.Format("N7:%ld", 2 * b - a);
        return true;
    }
};

// The frame as a host answers it: panels and their types, devices, reserved tags,
// one driver for every device but the internal one.
struct HostOwner : FakeOwner {
    std::vector<CString> panels{"Line1", "Line2"};
    std::set<std::string> reserved;
    FakeProtocol protocol;
    int protocolQueries = 0;
    CPointSheet* sheet = nullptr;

    int NotifyHost(int code, void* payload) override
    {
        // The base goes first: it logs the code and fills in the devices set by the test. The Plc1
        // fallback below depends on that, as it applies only to a list still empty.
        FakeOwner::NotifyHost(code, payload);
        if (code == APPN_GETPANELS || code == APPN_GETDEVICES) {
            auto* list = static_cast<SAppNameList*>(payload);
            if (code == APPN_GETPANELS)
                for (const CString& panel : panels)
                    list->names.AddTail(panel);
            else if (list->names.IsEmpty())
                list->names.AddTail(CString("Plc1"));
        } else if (code == APPN_CHECKTAG) {
            auto* query = static_cast<SAppTagQuery*>(payload);
            query->reserved = reserved.count(query->tag.str()) ? 1 : 0;
        } else if (code == APPN_GETPROTOCOL || code == APPN_GETPROTOCOLNAME) {
            auto* query = static_cast<SAppProtocolQuery*>(payload);
            // Counts both protocol codes, including queries for devices that have no driver.
            ++protocolQueries;
            // For the internal device and "Nobus" the query stays as the caller filled it, which
            // stands for a device without a driver.
            if (query->device != KS_INTERNAL_DEVICE && query->device != "Nobus") {
                query->protocolName = "Fakebus";
                query->protocolId = 17;
                query->info = &protocol;
            }
        }
        return 0;
    }
    // These replace the record's defaults used by the base and change only through
    // SetNewPointDefaults.
    CString newPanel, newDevice;
    CString GetNewPointPanel() const override { return newPanel; }
    CString GetNewPointDevice() const override { return newDevice; }
    void SetNewPointDefaults(const CString& panel, const CString& device) override
    {
        newPanel = panel;
        newDevice = device;
    }
    void ResetRecord(const CString& tag, CKSPointRec* point) override
    {
        // Passes the reset back to the sheet that asked its owner; without a sheet set it does
        // nothing.
        if (sheet)
            sheet->ResetRecord(tag, point);
    }
};

// A sheet model over the fake grid, with a host that answers panels, devices, tags
// and protocols.
class SheetModelTest : public SheetTest {
protected:
    void SetUp() override
    {
        // Must come first, because it creates the m_db used on the next line.
        SheetTest::SetUp();
        m_host.record.database = m_db;
        m_host.screenTypes = {{"Line1", 7}, {"Line2", 1}};
        m_host.sheet = &m_sheet;
        // The store has to exist before Register below receives its pointer.
        m_doc.CreatePointStore();
        m_doc.m_nGridRows = 8;
        m_doc.m_dwSheetKey = 42;
        m_grid.row = 1;
        m_grid.col = 1;
        GetOpenSheetRegistry().Register(42, m_doc.GetPointStore());
    }
    void TearDown() override
    {
        // Uses the same key and store as Register, so no entry for this test's store remains for
        // the next test.
        GetOpenSheetRegistry().Unregister(42, m_doc.GetPointStore());
        SheetTest::TearDown();
    }
    // A per-panel sheet of Line1 (type 7, device Plc1), or the global view.
    void Open(bool global)
    {
        // For the global view the record is left alone: its filter stays empty, which IsGlobalView
        // reads as global.
        if (!global) {
            m_host.record.pointFilter = "PanelName='Line1'";
            m_host.record.defaultPanel = "Line1";
            m_host.record.defaultDevice = "Plc1";
            m_host.record.screenType = static_cast<EScreenType>(7);
        }
        m_sheet.SetupColumns();
        m_sheet.RefreshGrid();
    }
    CKSPointRec* Add(const char* tag, const char* panel = "Line1", const char* device = "Plc1")
    {
        CKSPointRec* point = NewPoint(tag, panel, device);
        // A panel not in screenTypes is added there with type 0, and later type queries then
        // answer 0 for it.
        point->m_PanelType = m_host.screenTypes[panel];
        EXPECT_TRUE(Store().AddPoint(tag, panel, &m_host, point, -1, point->m_PanelType));
        // The same object that went to the store, so a test can still change it after adding, for
        // instance its address.
        return point;
    }
    CPointStore& Store() { return *m_doc.GetPointStore(); }
    std::vector<std::string> Rows() { return Tags(Store()); }
    // Types a tag into a grid row as the in-place edit leaves it, and commits it.
    BOOL Type(long row, const char* tag)
    {
        // The old text must be saved before the cell is overwritten; CommitTag would otherwise
        // have no former tag to compare with or return to.
        m_doc.m_strTagBeforeEdit = m_grid.GetTextMatrix(row, 1);
        m_grid.SetTextMatrix(row, 1, tag);
        return m_sheet.CommitTag(row);
    }
    CString Cell(long row, long column) const { return m_grid.GetTextMatrix(row, column); }
    std::vector<std::string> Boxes() { return m_ui.TakeTexts(); }
    static CClipboardHeader Header(DWORD first, DWORD last, bool global)
    {
        CClipboardHeader header;
        header.m_dwFirstColumn = first;
        header.m_dwLastColumn = last;
        header.m_dwGlobalView = global;
        return header;
    }

    // The order of these members matters: the document takes the host's address, and the sheet
    // those of the grid and document, so the sheet is destroyed first.
    HostOwner m_host;
    CFWGridDoc m_doc{&m_host};
    FakeGrid m_grid;
    CPointSheet m_sheet{&m_grid, &m_doc};
};

// How long the record browser takes to open over a project of 40,000 points: the
// set opened on the table and the dialog built with its first page read.
#include "database/gui/BrowserDlg.h"
#include "database/tests/TestRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr long kPoints = 40000;

// Builds the database in a temporary folder of its own and removes both at exit. Each benchmark
// holds its own static Project, so the points are written outside the timed loops.
struct Project {
    std::string dir;
    CDaoDatabase* db = nullptr;

    Project()
    {
        char pattern[] = "/tmp/ksbrowse-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir = pattern;
        setenv("KS_REGISTRY_DIR", dir.c_str(), 1);
        KSDBInit();
        KSDBCreateDatabase(db, (dir + "/points.mdb").c_str());
        KSDBRecordList list;
        for (long i = 0; i < kPoints; ++i) {
            CString name;
            // Zero padding makes text order equal number order: P00009 sorts before P00010.
            name.Format("P%05ld", i);
            list.AddTail(new CKSTestRec(name, "Panel1", "Drive1"));
        }
        KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr);
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    ~Project()
    {
        // The database is let go before its folder is deleted.
        KSDBDisconnectFromDatabase(db);
        std::filesystem::remove_all(dir);
    }
};

QApplication& App()
{
    // QApplication keeps references to argc and argv, so these must live as long as it does.
    static int argc = 1;
    static char name[] = "storvikgui_bench";
    static char* argv[] = {name, nullptr};
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_OpenBrowserOn40000Points(benchmark::State& state)
{
    App();
    static Project project;
    CStringArray result;
    for (auto _ : state) {
        auto set = std::make_unique<CKSDBSet>(project.db);
        set->Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName");
        // The dialog takes over the released set and deletes it, so the time of a pass also covers
        // closing both.
        CBrowserDlg dialog("Points", &result, set.release(), nullptr, 0);
        benchmark::DoNotOptimize(dialog.GetBrowseList()->GetTotal());
    }
}
BENCHMARK(BM_OpenBrowserOn40000Points)->Unit(benchmark::kMillisecond);

void BM_PageDownThrough40000Points(benchmark::State& state)
{
    App();
    static Project project;
    CStringArray result;
    auto set = std::make_unique<CKSDBSet>(project.db);
    set->Open(RUNTIME_CLASS(CKSTestRec), dbOpenSnapshot, nullptr, "TagName");
    CBrowserDlg dialog("Points", &result, set.release(), nullptr, 0);
    CBrowserList* list = dialog.GetBrowseList();
    for (auto _ : state) {
        // With nothing selected the index is -1, so a page of 20 rows first asks for record 19.
        // SelectRecord caps the request at the last record, which the next test turns into a
        // return to 0.
        list->SelectRecord(list->GetSelected() + list->RowsPerPage());
        if (list->GetSelected() >= kPoints - 1)
            list->SelectRecord(0);
    }
}
BENCHMARK(BM_PageDownThrough40000Points)->Unit(benchmark::kMicrosecond);

}  // namespace

// vantrel prepare <project> <panel> [<folder>]: prepares a panel's folder for a
// download and prints the reports the host would see, with a progress bar on a
// terminal.
#include "GuiHost.h"
#include "HostCommand.h"
#include "PanelTransfer.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// RunPrepare prints this after "usage: vantrel ", so the first line starts at the command word and
// the later ones are indented. The exit codes named here are the values PreparePanel returns, so
// the two must change together.
const char kUsage[] =
    "prepare <project> <panel> [<folder>]\n"
    "      writes the panel's packed files into <folder>/<panel> (by default the\n"
    "      project's own folder) and prints every report of the preparation as\n"
    "      \"<message type>: <text>\"; exit code 1 when the preparation failed,\n"
    "      3 when it completed but the panel's memory was full and records were\n"
    "      discarded (the last warning counts them and names the full segment)";

// Prepared, but without every record: the panel would run short of what the project holds.
constexpr int kExitRecordsDiscarded = 3;

int Fail(const CString& message)
{
    // The reports before it come first, wherever both streams go.
    std::fflush(stdout);
    std::fprintf(stderr, "vantrel prepare: %s\n", message.GetString());
    return 1;
}

// Falls back to the bare number when the library has no text for the code, so an unlisted error
// can still be told from another.
CString ErrorText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text.Format("database error %u", code);
    return text;
}

// What the host shows: each text on its own line; on a terminal a bar below them.
class CPrepareReport {
public:
    CPrepareReport() : m_bTerminal(::isatty(::fileno(stdout)) != 0) {}
    ~CPrepareReport() { EndBar(); }

    // CFerrydock takes a plain function, so the report travels as `user` and is cast back here.
    // Whatever is passed with this function must be a CPrepareReport.
    static bool Callback(eMessageType type, const char* text, long value, void* user)
    {
        static_cast<CPrepareReport*>(user)->Take(type, text, value);
        return false;
    }

private:
    static constexpr int kBarWidth = 40;

    // Ranges add up instead of replacing each other: 50 followed by 30 makes a total of 80. A step
    // counts at least 1, so a value of 0 still moves the bar, while a value of 5 moves it by 5.
    void Take(eMessageType type, const char* text, long value)
    {
        if (type == mtProgressRange) {
            m_lRange += value;
        } else if (type == mtProgressStep) {
            m_lDone += value > 1 ? value : 1;
        } else {
            // The bar has to go before the text is printed over its line. Clearing it also resets
            // m_bBarShown, so the DrawBar below paints it again under the text even when the
            // percentage is the same.
            EndBar();
            std::printf("%s: %s\n", MessageTypeName(type), TextForTerminal(text ? text : "").c_str());
        }
        DrawBar();
    }

    void DrawBar()
    {
        // Until a range has arrived there is nothing to divide by, and output sent to a file or
        // pipe gets the texts only.
        if (!m_bTerminal || m_lRange <= 0)
            return;
        // Steps may run past the announced range. Without this limit `filled` could exceed
        // kBarWidth and the count of spaces would go negative, which std::string takes as a huge
        // length. With 50 of 200 done, `filled` is 10 and `percent` is 25.
        const long done = m_lDone < m_lRange ? m_lDone : m_lRange;
        const int filled = static_cast<int>(done * kBarWidth / m_lRange);
        const int percent = static_cast<int>(done * 100 / m_lRange);
        // Redraws only on a new whole percent, so thousands of small steps don't each write to the
        // terminal. The percentage can also fall, when a further range arrives: 50 of 100 becomes
        // 50 of 200.
        if (m_bBarShown && percent == m_nLastPercent)
            return;
        std::printf("\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBarWidth - filled, ' ').c_str(),
                    percent);
        // The bar ends without a newline, so a line-buffered terminal would hold it back.
        std::fflush(stdout);
        m_bBarShown = true;
        m_nLastPercent = percent;
    }

    void EndBar()
    {
        if (!m_bBarShown)
            return;
        // The bar takes 47 columns: two brackets, 40 cells, a space, three digits and the percent
        // sign. 48 spaces cover it, and the last return puts the next text at the start of the
        // line. A wider bar format needs a larger margin here.
        std::printf("\r%*s\r", kBarWidth + 8, "");
        m_bBarShown = false;
    }

    bool m_bTerminal;
    bool m_bBarShown = false;
    int m_nLastPercent = -1;
    long m_lRange = 0;
    long m_lDone = 0;
};

// Expects an open connection, which stays the caller's to close, and two or three arguments.
// Returns the command's exit code: 0, 1 or kExitRecordsDiscarded.
int PreparePanel(CDaoDatabase* db, const std::vector<std::string>& args)
{
    CKSPanelRec panel;
    panel.m_TagName = args[1].c_str();
    if (const UINT code = KSDBReadRecord(db, &panel); code != KSDB_OK)
        return Fail(code == KSDB_READ_NOT_FOUND ? CString("no panel '") + args[1].c_str() + "' in " + args[0].c_str()
                                                : ErrorText(code));
    std::error_code noFolder;  // without a current folder the project's own path names it
    // A bare file name has an empty parent path, so the project is made absolute first: "plant.db"
    // then yields the current folder. The error_code overload reports a failure instead of
    // throwing.
    const std::filesystem::path project = std::filesystem::absolute(args[0], noFolder);
    const std::string folder = args.size() == 3 ? args[2]
                               : noFolder       ? std::filesystem::path(args[0]).parent_path().string()
                                                : project.parent_path().string();
    CString name = panel.m_TagName;
    CPanelDrivers drivers(panel);
    // Declared before the dock, which is given its address: locals are destroyed in reverse order,
    // so the report outlives the dock.
    CPrepareReport report;
    CFerrydock dock(&db, &name, &panel, &CPrepareReport::Callback, &report);
    UseModelMemory(dock, panel.m_PanelType);
    if (dock.PrepareDownLoad(folder.c_str(), panel.m_PanelType) == CFerrydock::EState::Completed)
        return dock.GetDiscardSummary().IsEmpty() ? 0 : kExitRecordsDiscarded;
    return Fail(CString("the panel '") + args[1].c_str() + "' was not prepared");
}

int RunPrepare(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CDaoDatabase* db = nullptr;
    // An old-version project counts as connected and is prepared like a current one. On other
    // codes `db` may still have been set, so it is closed before the error is reported.
    if (const UINT code = KSDBConnectToDatabase(db, args[0].c_str()); code != KSDB_OK && code != KSDB_OLD_VERSION) {
        if (db)
            KSDBDisconnectFromDatabase(db);
        return Fail(CString(args[0].c_str()) + ": " + ErrorText(code));
    }
    // The panel's name as the project keeps it.
    std::vector<std::string> given = args;
    // Only the panel's name is converted, in place in the copy. The project path and the folder
    // belong to the file system and keep the form in which they were typed. From here on each way
    // out has to disconnect.
    std::string problem;
    if (!NamesFromTerminal({&given[1]}, problem)) {
        KSDBDisconnectFromDatabase(db);
        return Fail(problem.c_str());
    }
    const int result = PreparePanel(db, given);
    KSDBDisconnectFromDatabase(db);
    return result;
}

}  // namespace

KS_HOST_COMMAND("prepare", kUsage, RunPrepare);

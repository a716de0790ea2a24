// vantrel points <project> [<panel>]: the points of a project, or of one panel, with
// their device, external address and data type; points export/import: the CSV file;
// points print: the spreadsheet's printed point list as a PDF file.
#include "GuiHost.h"
#include "HostCommand.h"
#include "HostProject.h"
#include "PointCsv.h"
#include "PointStore.h"
#include "dao/DaoFold.h"
#include "larkpost/UiServices.h"
#include "database/KSDB.h"
#include "dao/DaoException.h"
#include "database/KSDBSet.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "toolmere/KSString.h"

#include <cstdio>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Lists, exports, imports or prints the points of one project. RunPoints picks the path: a plain
// listing reads through its own connection, while the file forms share ParseCsvArgs and
// OpenProject, which check the words, the panel and the device before the work starts. Import and
// print work through a CPointStore, whose owner CCommandSheet stands in for the spreadsheet's
// frame and collects the messages; export streams the rows without a store. Errors and progress go
// to standard error, results to standard output.
const char kUsage[] =
    "points <project> [<panel>]\n"
    "      lists the points of every panel (or of one panel): panel, tag name, device,\n"
    "      external address and data type, separated by tabs\n"
    "points export <project> <file.csv> [--panel <panel>]\n"
    "      writes the points of every panel (or of one panel) to a CSV point file\n"
    "points import <project> <file.csv> [--panel <panel> [--device <device>]]\n"
    "      adds the points of a CSV point file in one transaction: to their own panels,\n"
    "      or all to one panel (and device); points already there keep their values,\n"
    "      and a file with a bad line adds nothing\n"
    "points print <project> <file.pdf> [--panel <panel>]\n"
    "      prints the point list of every panel (or of one panel) as the spreadsheet\n"
    "      prints it into a PDF file: panel and device, then one line per point";

int Fail(const CString& message)
{
    std::fprintf(stderr, "vantrel points: %s\n", message.GetString());
    return 1;
}

CString ErrorText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text = "no description";
    return text;
}

// False has two meanings that the code tells apart: with KSDB_OK the panel does not exist, with
// another code the lookup itself failed. Callers choose their message by it.
bool PanelExists(CDaoDatabase* db, const std::string& panel, UINT& code)
{
    CKSPanelRec record;
    record.m_TagName = panel.c_str();
    int found = 0;
    code = KSDBFindRecord(db, found, &record);
    return code == KSDB_OK && found;
}

// One column of the listing: a tab or line break inside a name must not make
// columns or rows of its own.
std::string Column(const CString& text) { return TextForTerminal(CKSString::Visible(text)); }

void PrintPoint(const CKSPointRec& point)
{
    // A data type without a name is printed as its number. The temporary strings below live until
    // printf has returned, so their c_str pointers stay valid for the call.
    const CString type = CKSPointRec::GetDataTypeName(point.m_DataType);
    std::printf("%s\t%s\t%s\t%s\t%s\n", Column(point.m_PanelName).c_str(), Column(point.m_TagName).c_str(),
                Column(point.m_DeviceName).c_str(), Column(point.m_Address).c_str(),
                type.IsEmpty() ? std::to_string(static_cast<long>(point.m_DataType)).c_str() : Column(type).c_str());
}

// Reads the points one row at a time, so a damaged point is named and the rest
// are still listed. False when a point could not be read.
bool PrintPoints(CKSDBSet& set, const char* project, UINT& failure)
{
    bool whole = true;
    auto point = std::make_unique<CKSPointRec>();
    // Runs until the set reports that no record is left, so an empty set prints nothing and counts
    // as whole.
    for (UINT code = set.GetFirstRec(point.get()); code != KSDB_NO_RECORD; code = set.GetNextRec(point.get())) {
        if (code == KSDB_OK) {
            PrintPoint(*point);
        } else if (code == DAOERR_NOT_A_DATABASE) {
            // The key columns were read before the damaged blob: they name it.
            std::fprintf(stderr, "vantrel points: %s: the point '%s' of the panel '%s' is damaged and cannot be read\n",
                         project, Column(point->m_TagName).c_str(), Column(point->m_PanelName).c_str());
            whole = false;
        } else {
            // Another error ends the listing. The caller tells it from a damaged point by this
            // code, which stays KSDB_OK when points were merely skipped.
            failure = code;
            return false;
        }
        // The next read fills a new record, so no field of this point can show up in the next one,
        // above all in the names printed for a damaged point.
        point = std::make_unique<CKSPointRec>();
    }
    return whole;
}

int ListPoints(CDaoDatabase* db, const std::vector<std::string>& given)
{
    CString where;
    // NamesFromTerminal takes a pointer to the word, so it gets a copy of the caller's constant
    // list.
    std::vector<std::string> args = given;
    std::string problem;
    if (args.size() == 2 && !NamesFromTerminal({&args[1]}, problem))
        return Fail(problem.c_str());
    if (args.size() == 2) {
        // An unknown panel is an error here, where the filter alone would give an empty listing.
        // The name enters the filter as a quoted literal.
        UINT code = KSDB_OK;
        if (!PanelExists(db, args[1], code))
            return Fail(code == KSDB_OK ? CString("no panel '") + args[1].c_str() + "' in " + args[0].c_str()
                                        : ErrorText(code));
        where = "PanelName = " + KSDBQuoteLiteral(args[1].c_str());
    }
    CKSDBSet set(db);
    // No filter at all, rather than an empty one, is passed when the points of every panel are
    // wanted.
    if (const UINT code = set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot,
                                   where.IsEmpty() ? nullptr : where.GetString(), "PanelName, TagName"))
        return Fail(ErrorText(code));
    std::printf("Panel\tTag Name\tDevice\tAddress\tData Type\n");
    UINT failure = KSDB_OK;
    const bool whole = PrintPoints(set, args[0].c_str(), failure);
    set.Close();
    if (failure != KSDB_OK)
        return Fail(ErrorText(failure));
    // A damaged point makes the exit code 1 even though the other points were listed.
    return whole ? 0 : 1;
}

// The sheet's frame as the command plays it: the project answers the panel types,
// and what the store would show in a box is kept to be printed.
class CCommandSheet : public CSheetOwner, public UiServices {
public:
    // The project is borrowed and has to outlive the sheet. The record takes its database here, so
    // the project must be open already.
    explicit CCommandSheet(CHostProject& project) : m_project(project) { record.database = project.Database(); }

    // The interface wants a writable record from a const method.
    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    // Callers set the filter only when a panel was named, so an empty one means the view of all
    // panels.
    BOOL IsGlobalView() const override { return record.pointFilter.IsEmpty(); }
    CString GetNewPointPanel() const override { return record.defaultPanel; }
    CString GetNewPointDevice() const override { return record.defaultDevice; }
    int NotifyHost(int code, void* payload) override
    {
        // Two questions are answered, by writing into the payload; other codes change nothing. The
        // return value is 0 in both cases.
        if (code == APPN_GETSCREENTYPE && payload) {
            auto* query = static_cast<SAppScreenTypeQuery*>(payload);
            query->screenType = m_project.ScreenType(query->panel);
        } else if (code == APPN_GETDEVICES && payload) {
            auto* list = static_cast<SAppNameList*>(payload);
            for (const CString& name : m_project.DeviceNames(list->name))
                list->names.AddTail(CString(name));
        }
        return 0;
    }

    int MessageBox(const char* text, const char*, UINT type) override
    {
        // The text is kept for the error line, a null one as an empty string, and the box gets its
        // default answer, so the command never waits for a user.
        messages.emplace_back(text ? text : "");
        return UiDefaultAnswer(type);
    }
    // With nobody to ask, questions and dialogs return FALSE.
    BOOL Question(const char*, const char*, CString&) override { return FALSE; }
    BOOL FileDialog(UiFileDialog, const char*, const char*, CString&) override { return FALSE; }
    BOOL ColourDialog(COLORREF&) override { return FALSE; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // Filled by the callers with the filter, the sort order and the defaults.
    CZELSimple record;
    // In the order they came; JoinMessages makes one line of them.
    std::vector<std::string> messages;

private:
    CHostProject& m_project;
};

// A bar on standard error while it is a terminal; nothing otherwise.
class CTerminalProgress : public CSheetProgress {
public:
    // The terminal is tested once. The text is kept as a pointer, so it has to live as long as the
    // bar, as the literals passed here do.
    explicit CTerminalProgress(const char* what) : m_what(what), m_bTerminal(::isatty(::fileno(stderr)) != 0) {}
    ~CTerminalProgress() override
    {
        // Ends the bar's line so that the next message starts on its own. This is why the callers
        // close the bar's scope before they report.
        if (m_bTerminal && m_bDrawn)
            std::fputc('\n', stderr);
    }
    void SetRange32(int low, int high) override
    {
        m_low = low;
        m_high = high;
        m_pos = low;
        Draw();
    }
    void SetStep(int step) override { m_step = step; }
    void StepIt() override
    {
        m_pos += m_step;
        Draw();
    }
    void SetPos(int pos) override
    {
        m_pos = pos;
        Draw();
    }

private:
    void Draw()
    {
        if (!m_bTerminal)
            return;
        // A span of at least 1 keeps an empty range from dividing by zero. With a range of 0 to
        // 200, position 50 gives 50 * 100 / 200 = 25 percent; positions outside the range are held
        // to 0 or 100.
        const int span = m_high > m_low ? m_high - m_low : 1;
        const int percent = std::clamp((m_pos - m_low) * 100 / span, 0, 100);
        // Redraws only when the whole percent changes: with 10000 points that is about once in 100
        // points.
        if (m_bDrawn && percent == m_lastPercent)
            return;
        // The carriage return goes back to the start of the line, and the fixed width of the
        // number covers the old one.
        std::fprintf(stderr, "\r%s %3d%%", m_what, percent);
        std::fflush(stderr);
        m_lastPercent = percent;
        m_bDrawn = true;
    }

    const char* m_what;
    bool m_bTerminal;
    bool m_bDrawn = false;
    int m_low = 0, m_high = 0, m_pos = 0, m_step = 1, m_lastPercent = -1;
};

// An empty panel means every panel, and an empty device means that none was named.
struct SCsvArgs {
    std::string project, file, panel, device;
};

// <project> <file> then the options; false with the reason.
bool ParseCsvArgs(const std::vector<std::string>& args, bool import, SCsvArgs& out, std::string& error,
                  const char* fileWord = "<file.csv>")
{
    std::vector<std::string> plain;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--panel" || (import && arg == "--device")) {
            // An empty name is refused because further on it would mean that no name was given.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a name";
                return false;
            }
            (arg == "--panel" ? out.panel : out.device) = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // For export and print, --device ends here too. A single "-" is too short for this
            // branch and counts as a plain word.
            error = "unknown option " + arg;
            return false;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 2) {
        error = std::string("expects <project> ") + fileWord;
        return false;
    }
    // Tested after the loop, so the two options may come in either order.
    if (!out.device.empty() && out.panel.empty()) {
        error = "--device needs --panel";
        return false;
    }
    out.project = plain[0];
    out.file = plain[1];
    // Only the panel and device names are converted; the project and file names stay as they were
    // typed.
    return NamesFromTerminal({&out.panel, &out.device}, error);
}

// Puts the messages on one line: "a", a line break and "b", followed by a second message "c",
// become "a b; c".
CString JoinMessages(const std::vector<std::string>& messages)
{
    CString text;
    for (const std::string& message : messages) {
        if (!text.IsEmpty())
            text += "; ";
        text += message.c_str();
    }
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            text.SetAt(i, ' ');
    }
    return text;
}

// The project opened, and the panel (and device) the options name checked.
// Nonzero: the exit code.
int OpenProject(const SCsvArgs& csv, CHostProject& project)
{
    // The library has to be started before a project can be opened, and the panel is looked up in
    // the opened project.
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    if (const UINT code = project.Open(csv.project.c_str()); code != KSDB_OK)
        return Fail(CString(csv.project.c_str()) + ": " + ErrorText(code));
    if (csv.panel.empty())
        return 0;
    UINT code = KSDB_OK;
    if (!PanelExists(project.Database(), csv.panel, code))
        return Fail(code == KSDB_OK ? CString("no panel '") + csv.panel.c_str() + "' in " + csv.project.c_str()
                                    : ErrorText(code));
    // The internal device is accepted without a look at the panel's own devices. It must be
    // written exactly, while the others match in any case.
    if (csv.device.empty() || csv.device == KS_INTERNAL_DEVICE)
        return 0;
    const std::vector<CString> devices = project.DeviceNames(csv.panel.c_str());
    const bool found = std::any_of(devices.begin(), devices.end(),
                                   [&](const CString& name) { return name.CompareNoCase(csv.device.c_str()) == 0; });
    if (!found)
        return Fail(CString("no device '") + csv.device.c_str() + "' on the panel '" + csv.panel.c_str() + "' in " +
                    csv.project.c_str());
    return 0;
}

// The points the spreadsheet shows: every panel's (the system points left out) or one panel's.
CString SheetFilter(const SCsvArgs& csv)
{
    // The system device is left out in both forms; a panel adds its condition in front with AND.
    CString filter = "DeviceName <> " + KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    if (!csv.panel.empty())
        filter = "PanelName = " + KSDBQuoteLiteral(csv.panel.c_str()) + " AND " + filter;
    return filter;
}

// The project opened and the sheet's points loaded as the spreadsheet loads them.
// Nonzero: the exit code.
struct SLoadedSheet {
    // The order of the members matters: they are destroyed from the last to the first, so an owned
    // store goes before the sheet it points to, and the sheet before the project it borrows.
    CHostProject project;
    std::unique_ptr<CCommandSheet> sheet;
    std::unique_ptr<UiServicesScope> ui;
    std::unique_ptr<CPointStore> ownStore;
    // Points to the store in use, either ownStore or one that the caller's function made and
    // keeps.
    CPointStore* store = nullptr;
};

int LoadSheet(const SCsvArgs& csv, SLoadedSheet& loaded, const std::function<CPointStore*(CSheetOwner*)>& makeStore)
{
    CHostProject& project = loaded.project;
    if (const int failed = OpenProject(csv, project))
        return failed;
    loaded.sheet = std::make_unique<CCommandSheet>(project);
    CCommandSheet& sheet = *loaded.sheet;
    loaded.ui = std::make_unique<UiServicesScope>(sheet);
    // The record is filled in before a store is made from the sheet. Without a panel the filter
    // stays empty, which keeps the view global.
    if (!csv.panel.empty())
        sheet.record.pointFilter = SheetFilter(csv);
    sheet.record.sortOrder = "PanelName, TagName";
    // The caller may supply its own kind of store; without a function, or when it returns null, a
    // plain one is made here.
    loaded.store = makeStore ? makeStore(&sheet) : nullptr;
    if (!loaded.store) {
        loaded.ownStore = std::make_unique<CPointStore>(&sheet);
        loaded.store = loaded.ownStore.get();
    }
    {
        // The block ends the bar before an error can be printed.
        CTerminalProgress progress("reading the project");
        loaded.store->LoadPoints(&progress);
    }
    // A negative count marks a failed load, whose reasons the sheet has collected.
    if (loaded.store->GetLoadedCount() < 0)
        return Fail(JoinMessages(sheet.messages));
    return 0;
}

// The sheet's rows written as they are read, one point in memory at a time.
int ExportPoints(const SCsvArgs& csv)
{
    CHostProject project;
    if (const int failed = OpenProject(csv, project))
        return failed;
    CDaoDatabase* db = project.Database();
    const CString filter = SheetFilter(csv);
    UINT total = 0;
    // This total only scales the bar; the number printed at the end is counted by the writer.
    KSDBCountRecords(db, total, RUNTIME_CLASS(CKSPointRec), filter);
    // The panel types are asked before the walk: the rows are read ahead meanwhile.
    std::map<std::string, LONG> types;
    // The names are folded before they become keys, so a point finds its panel even when the two
    // differ in case.
    for (const CString& panel : project.PanelNames())
        types[DaoFoldNoCase(panel).str()] = project.ScreenType(panel);
    const auto panelType = [&types](const CString& panel) -> LONG {
        auto it = types.find(DaoFoldNoCase(panel).str());
        // A panel missing from the map gets -1 as its type.
        return it == types.end() ? -1 : it->second;
    };
    CTerminalProgress progress("writing the points");
    progress.SetRange32(0, static_cast<int>(total));
    long written = 0;
    CString message;
    if (!WriteStoredPointCsv(db, filter, "PanelName, TagName", panelType, csv.file.c_str(), written, message,
                             [&progress](long done) { progress.SetPos(static_cast<int>(done)); }))
        return Fail(message);
    // Moves the bar to the final number, which the callback may not have reported.
    progress.SetPos(static_cast<int>(written));
    std::printf("%ld points written to %s\n", written, TextForTerminal(csv.file.c_str()).c_str());
    return 0;
}

// The file's points added as the spreadsheet imports them, checked against the
// stored keys rather than a loaded sheet, and saved in one transaction.
int ImportPoints(const SCsvArgs& csv)
{
    CHostProject project;
    if (const int failed = OpenProject(csv, project))
        return failed;
    CCommandSheet sheet(project);
    UiServicesScope ui(sheet);
    // Restricts the store to the named panel; otherwise the view stays global.
    if (!csv.panel.empty())
        sheet.record.pointFilter = SheetFilter(csv);
    CPointStore store(&sheet);
    // No sheet shows the points: the import keeps them for the save alone.
    store.SetSaveOnly();
    // The value -1 stands for no single panel, when the points go to their own panels.
    const LONG panelType = csv.panel.empty() ? -1 : project.ScreenType(csv.panel.c_str());
    int added = 0;
    CString message;
    {
        CTerminalProgress progress("reading the file");
        if (!store.ImportPointsFrom(csv.file.c_str(), &progress, panelType, csv.panel.c_str(), csv.device.c_str(),
                                    added, message))
            return Fail(message);
    }
    const int read = static_cast<int>(store.GetLoadedCount());
    // When no point is new, nothing is saved and the counts are still printed.
    if (added > 0) {
        CTerminalProgress progress("writing the points");
        const UINT code = store.SavePoints(&progress);
        // A good code is not enough: the store must also have accepted the save. The sheet's
        // messages say more than the code and are preferred when there are some.
        if (code != KSDB_OK || !store.GetSaveAccepted()) {
            const CString why = sheet.messages.empty() ? ErrorText(code) : JoinMessages(sheet.messages);
            return Fail("nothing was imported: " + why);
        }
    }
    // Points read but not added were there before: 10 read and 7 added leave 3 already in the
    // project.
    std::printf("%d points read, %d added, %d already in the project\n", read, added, read - added);
    return 0;
}

int RunCsv(const std::vector<std::string>& args)
{
    // RunPoints has made sure that a first word exists and is "export" or "import".
    const bool import = args[0] == "import";
    SCsvArgs csv;
    std::string error;
    if (!ParseCsvArgs(args, import, csv, error)) {
        std::fprintf(stderr, "vantrel points %s: %s\nusage: vantrel %s\n", args[0].c_str(), error.c_str(), kUsage);
        return 2;
    }
    return import ? ImportPoints(csv) : ExportPoints(csv);
}

// The spreadsheet's printed point list of the loaded sheet, into a PDF file.
int RunPrint(const std::vector<std::string>& args)
{
    SCsvArgs csv;
    std::string error;
    if (!ParseCsvArgs(args, false, csv, error, "<file.pdf>")) {
        std::fprintf(stderr, "vantrel points print: %s\nusage: vantrel %s\n", error.c_str(), kUsage);
        return 2;
    }
    // The spreadsheet's document and printing are in the GUI module.
    const SVantrelGui* gui = LoadGuiModule("vantrel points");
    if (!gui)
        return 1;
    // The module can be present and still lack this entry.
    if (!gui->makePointsPrinter)
        return Fail("printing needs the spreadsheet's printing library, which is not built");
    SLoadedSheet loaded;
    // Declared after the loaded sheet, so the printer is destroyed first, while the sheet and
    // project that its store refers to still exist.
    const std::unique_ptr<CPointsPrinter> printer(gui->makePointsPrinter());
    // The printer makes the store, so the points loaded here are the ones it prints below.
    const int failed = LoadSheet(csv, loaded, [&printer](CSheetOwner* owner) { return printer->MakeStore(owner); });
    if (failed)
        return failed;
    CString message;
    long pages = 0;
    if (!printer->Print(csv.file.c_str(), message, pages))
        return Fail(message);
    std::printf("%d points on %ld page%s written to %s\n", loaded.store->GetCount(), pages, pages == 1 ? "" : "s",
                TextForTerminal(csv.file.c_str()).c_str());
    return 0;
}

int RunPoints(const std::vector<std::string>& args)
{
    // The first word decides, so a project file called just "export", "import" or "print" is taken
    // for the sub-command.
    if (!args.empty() && (args[0] == "export" || args[0] == "import"))
        return RunCsv(args);
    if (!args.empty() && args[0] == "print")
        return RunPrint(args);
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: vantrel %s\n", kUsage);
        return 2;
    }
    if (KSDBInit() != KSDB_OK)
        return Fail("the database library did not start");
    CDaoDatabase* db = nullptr;
    // A project of an older version can still be listed. A refused one may have left a connection
    // behind, which is closed before the report.
    if (const UINT code = KSDBConnectToDatabase(db, args[0].c_str()); code != KSDB_OK && code != KSDB_OLD_VERSION) {
        if (db)
            KSDBDisconnectFromDatabase(db);
        return Fail(CString(args[0].c_str()) + ": " + ErrorText(code));
    }
    // The result is held so that the connection is closed after a failed listing too.
    const int result = ListPoints(db, args);
    KSDBDisconnectFromDatabase(db);
    return result;
}

}  // namespace

KS_HOST_COMMAND("points", kUsage, RunPoints);

// vantrel download / upload: sends a panel's prepared folder to the panel, or brings
// the panel's files back and stores their records in a project, over a serial port
// or the network, with the reports the host would see and a progress bar on a
// terminal. Ctrl-C cancels as the progress dialog's Cancel does.
#include "GuiHost.h"
#include "HostCommand.h"
#include "PanelTransfer.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "transfer/Ferrydock.h"
#include "toolmere/MessagePump.h"
#include "transfer/PanelWatcher.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

const char kDownloadUsage[] =
    "download <project> <panel> [--port COMn | --net <address>[:<port>]] [--id <n>] [--folder <dir>]\n"
    "         [--timeout <ms>]\n"
    "      sends the prepared folder <dir>/<panel> (by default beside the project) to the panel\n"
    "      with id <n> (default 1) on the serial port COMn (default: the standard link's port)\n"
    "      or, for a graphic panel, to the networked panel at <address>; prints every report as\n"
    "      \"<message type>: <text>\"; Ctrl-C cancels; exit code 1 when the download failed.\n"
    "      --timeout: how long a networked panel may take to answer (default 10000 ms)";
const char kUploadUsage[] =
    "upload <project> <panel> [--port COMn | --net <address>[:<port>]] [--id <n>] [--folder <dir>]\n"
    "       [--into <project>] [--timeout <ms>]\n"
    "      brings the panel's files into <dir>/<panel>/Upload and stores their records as the\n"
    "      panel <panel> of the project (or of the --into project, created when missing),\n"
    "      replacing that panel's records in one transaction; Ctrl-C cancels and leaves the\n"
    "      project unchanged. A new --into project takes its name only while nothing else\n"
    "      has it; otherwise the upload stays in <project>.partial-<pid>";

std::atomic<bool> g_cancel{false};
// The first signal that asked the command to stop; its exit code is 128 + it.
volatile std::sig_atomic_t g_signal = 0;

void OnInterrupt(int signal)
{
    if (g_signal == 0)
        g_signal = signal;
    g_cancel = true;
}

// Ctrl-C asks the command to stop, from the first moment of the command to its
// last: the handler is in place before anything is opened, and nothing clears the
// request once made, so a Ctrl-C that comes before the transfer has reached its
// link is still heard there. A hang-up or a terminate request stops the command the
// same way, so that it too cleans up what it made (a new project's partial file).
// The handlers stay until the process ends: a signal during the teardown after the
// records were committed would otherwise kill a command whose work is done, and its
// exit code would tell the caller that the project was left unchanged. As the
// Cancel button of a progress dialog does, a cancel reaches the serial link through
// the message pump the link runs between two exchanges, so the panel gets its abort
// in the middle of a file, on the transfer's own thread: a second thread sending
// the abort would share the link's frame buffers with the exchange under way.
class CInterruptScope {
public:
    CInterruptScope()
    {
        g_cancel = false;
        g_signal = 0;
        CFerrydock::ClearNetCancel();
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaction(signal, &action, nullptr);
        m_previousPump = SetProcessWindowMessagesHook([this] { Pump(); });
    }
    ~CInterruptScope() { SetProcessWindowMessagesHook(m_previousPump); }
    CInterruptScope(const CInterruptScope&) = delete;
    CInterruptScope& operator=(const CInterruptScope&) = delete;

    // The panel the link's abort goes to, once it is known.
    void SetPanel(BYTE id) { m_id = id; }

private:
    void Pump()
    {
        if (m_previousPump)
            m_previousPump();
        if (g_cancel)
            CFerrydock::CancelNetTransfer();
        if (g_cancel && m_id != 0 && !m_bSent && CFerrydock::m_aupPanelCom) {
            m_bSent = true;
            CFerrydock::m_aupPanelCom->CancelOperation(m_id);
        }
    }

    BYTE m_id = 0;
    bool m_bSent = false;
    std::function<void()> m_previousPump;
};

struct STransferArgs {
    std::string command, project, panel, port, address, folder, into;
    unsigned socketPort = 0;
    int timeout = 10000;
    BYTE id = 1;
};

int Usage(const char* command, const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "vantrel %s: %s\n", command, problem.c_str());
    std::fprintf(stderr, "usage: vantrel %s\n", std::string(command) == "download" ? kDownloadUsage : kUploadUsage);
    return kExitUsage;
}

bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// A dotted IPv4 address, optionally with ":port".
bool ParseAddress(const std::string& text, STransferArgs& parsed)
{
    const size_t colon = text.find(':');
    parsed.address = text.substr(0, colon);
    in_addr ignored{};
    if (inet_pton(AF_INET, parsed.address.c_str(), &ignored) != 1)
        return false;
    long port = 0;
    if (colon == std::string::npos)
        return true;
    if (!ParseNumber(text.substr(colon + 1), 1, 65535, port))
        return false;
    parsed.socketPort = static_cast<unsigned>(port);
    return true;
}

bool ParseOption(const std::string& option, const std::string& value, STransferArgs& parsed, std::string& problem)
{
    long number = 0;
    if (option == "--port" && value.size() > 3 && value.compare(0, 3, "COM") == 0 &&
        ParseNumber(value.substr(3), 1, 255, number)) {
        parsed.port = value;
    } else if (option == "--net" && ParseAddress(value, parsed)) {
    } else if (option == "--id" && ParseNumber(value, 1, 255, number)) {
        parsed.id = static_cast<BYTE>(number);
    } else if (option == "--timeout" && ParseNumber(value, 10, 600000, number)) {
        parsed.timeout = static_cast<int>(number);
    } else if (option == "--folder" && !value.empty()) {
        parsed.folder = value;
    } else if (option == "--into" && parsed.command == "upload" && !value.empty()) {
        parsed.into = value;
    } else {
        problem = "invalid value '" + value + "' for " + option;
        return false;
    }
    return true;
}

bool ParseArgs(const std::vector<std::string>& args, STransferArgs& parsed, std::string& problem)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) != 0) {
            positional.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            problem = args[i] + " needs a value";
            return false;
        }
        if (!ParseOption(args[i], args[i + 1], parsed, problem))
            return false;
        ++i;
    }
    if (!parsed.port.empty() && !parsed.address.empty()) {
        problem = "--port and --net do not go together";
        return false;
    }
    if (positional.size() != 2) {
        problem = positional.size() < 2 ? "a project and a panel are needed" : "unexpected " + positional[2];
        return false;
    }
    parsed.project = positional[0];
    parsed.panel = positional[1];
    if (!NamesFromTerminal({&parsed.panel}, problem))
        return false;
    if (parsed.folder.empty()) {
        std::error_code noFolder;  // no current folder: the project's own path names the folder
        const std::filesystem::path parent = std::filesystem::absolute(parsed.project, noFolder).parent_path();
        parsed.folder = noFolder ? std::filesystem::path(parsed.project).parent_path().string() : parent.string();
    }
    return true;
}

// What the host shows: each report on its own line and, on a terminal, a bar
// that follows the progress steps. Its answer to every report is the cancel request.
class CTransferReport {
public:
    // Line by line into a pipe or file too, so that whoever watches sees each report
    // as it comes.
    CTransferReport() : m_bTerminal(::isatty(::fileno(stdout)) != 0) { std::setvbuf(stdout, nullptr, _IOLBF, 0); }
    ~CTransferReport() { EndBar(); }
    CTransferReport(const CTransferReport&) = delete;
    CTransferReport& operator=(const CTransferReport&) = delete;

    static bool Callback(eMessageType type, const char* text, long value, void* user)
    {
        static_cast<CTransferReport*>(user)->Take(type, text, value);
        return g_cancel.load();
    }
    // Errors and severe errors reported so far.
    int Errors() const { return m_nErrors; }

private:
    static constexpr int kBarWidth = 40;

    void Take(eMessageType type, const char* text, long value)
    {
        if (type == mtProgressRange) {
            m_lRange += value;
        } else if (type == mtProgressStep) {
            m_lDone += value > 1 ? value : 1;
        } else if (type != mtUploadEnd) {
            if (type == mtError || type == mtSevereError)
                ++m_nErrors;
            EndBar();
            std::printf("%s: %s\n", MessageTypeName(type), TextForTerminal(text ? text : "").c_str());
        }
        DrawBar();
    }

    void DrawBar()
    {
        if (!m_bTerminal || m_lRange <= 0)
            return;
        const long done = std::min(m_lDone, m_lRange);
        const int filled = static_cast<int>(done * kBarWidth / m_lRange);
        std::printf("\r[%s%s] %ld/%ld", std::string(static_cast<size_t>(filled), '#').c_str(),
                    std::string(static_cast<size_t>(kBarWidth - filled), ' ').c_str(), done, m_lRange);
        std::fflush(stdout);
        m_bBarShown = true;
    }

    void EndBar()
    {
        if (!m_bBarShown)
            return;
        std::printf("\r%*s\r", kBarWidth + 24, "");
        m_bBarShown = false;
    }

    bool m_bTerminal;
    bool m_bBarShown = false;
    long m_lRange = 0;
    long m_lDone = 0;
    int m_nErrors = 0;
};

int Fail(const STransferArgs& args, const std::string& message)
{
    std::fprintf(stderr, "vantrel %s: %s\n", args.command.c_str(), message.c_str());
    return kExitFailed;
}

std::string DatabaseText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code))
        text.Format("database error %u", code);
    return TextForTerminal(text);
}

// The project stays open only as long as the command needs it.
class CProject {
public:
    CProject() = default;
    ~CProject()
    {
        if (m_pDb)
            KSDBDisconnectFromDatabase(m_pDb);
        if (!m_temporary.empty() && !m_bKeepTemporary)
            RemoveTemporary();
    }
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    UINT Open(const std::string& path)
    {
        const UINT code = KSDBConnectToDatabase(m_pDb, path.c_str());
        return code == KSDB_OLD_VERSION ? KSDB_OK : code;
    }
    // A new project is made in a file beside `path` and takes its name only once it
    // is whole (Keep), so that no half-made project is ever found at `path`.
    UINT OpenOrCreate(const std::string& path)
    {
        // A path that cannot be looked at is opened too: the open names the reason.
        std::error_code unseen;
        if (std::filesystem::exists(path, unseen) || unseen)
            return Open(path);
        m_final = path;
        m_temporary = path + ".partial-" + std::to_string(::getpid());
        RemoveTemporary();
        return KSDBCreateDatabase(m_pDb, m_temporary.c_str());
    }
    // Closes a project made by OpenOrCreate and gives it its name, only while the
    // name is still free: another program may have made a project there during the
    // transfer, and it is never replaced. True when there was none to make; false
    // with the reason, the new project then staying in its partial file (Partial).
    bool Keep(std::string& problem)
    {
        if (m_temporary.empty())
            return true;
        KSDBDisconnectFromDatabase(m_pDb);
        m_pDb = nullptr;
        if (const int error = RenameNoReplace(m_temporary, m_final)) {
            problem = error == EEXIST ? "another file appeared there during the upload" : std::strerror(error);
            m_bKeepTemporary = true;
            return false;
        }
        m_temporary.clear();
        return true;
    }
    const std::string& Partial() const { return m_temporary; }
    CDaoDatabase*& Db() { return m_pDb; }

private:
    void RemoveTemporary()
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(m_temporary + suffix, ignored);
    }

    // Renames without ever replacing: renameat2's no-replace, or a link and an
    // unlink where the file system lacks it (a link never replaces either). 0, or
    // the error.
    static int RenameNoReplace(const std::string& from, const std::string& to)
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return errno;
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno;
        ::unlink(from.c_str());
        return 0;
    }

    CDaoDatabase* m_pDb = nullptr;
    std::string m_final;
    std::string m_temporary;
    // The partial file holds an upload that could not take its name.
    bool m_bKeepTemporary = false;
};

// The links and the watcher of the transfer library for one command, set to the
// panel's way of being reached.
class CExchange {
public:
    CExchange() { InitExchange(); }
    ~CExchange()
    {
        m_pReach.reset();
        ExitExchange();
    }
    CExchange(const CExchange&) = delete;
    CExchange& operator=(const CExchange&) = delete;

    // False with the reason when the panel cannot be reached that way.
    bool Reach(const STransferArgs& args, int panelType, std::string& problem)
    {
        STransferTarget target;
        target.id = args.id;
        target.port = args.port;
        target.address = args.address;
        target.socketPort = args.socketPort;
        target.timeout = args.timeout;
        m_pReach = std::make_unique<CPanelReach>();
        if (m_pReach->Reach(target, panelType, problem))
            return true;
        problem = TextForTerminal(problem.c_str());
        return false;
    }

private:
    std::unique_ptr<CPanelReach> m_pReach;
};

UINT ReadPanel(CDaoDatabase* db, const std::string& name, CKSPanelRec& panel)
{
    panel.m_TagName = name.c_str();
    return KSDBReadRecord(db, &panel);
}

int Cancelled(const STransferArgs& args, const char* what)
{
    std::fprintf(stderr, "vantrel %s: The current operation has been cancelled by the user (code 1306); %s\n",
                 args.command.c_str(), what);
    return g_signal != 0 ? 128 + static_cast<int>(g_signal) : kExitCancelled;
}

// What download and upload do before they reach the panel: --help, the arguments,
// the project and the panel's record. An exit code means the command ends there.
std::optional<int> StartCommand(const char* command, const char* usage, const std::vector<std::string>& raw,
                                STransferArgs& args, CProject& project, CKSPanelRec& panel, std::string& problem)
{
    if (raw.size() == 1 && (raw[0] == "--help" || raw[0] == "-h")) {
        std::printf("usage: vantrel %s\n", usage);
        return kExitOk;
    }
    args.command = command;
    if (!ParseArgs(raw, args, problem))
        return Usage(command, problem);
    if (const UINT code = KSDBInit())
        return Fail(args, DatabaseText(code));
    if (const UINT code = project.Open(args.project))
        return Fail(args, args.project + ": " + DatabaseText(code));
    if (const UINT code = ReadPanel(project.Db(), args.panel, panel))
        return Fail(args, "panel '" + args.panel + "': " + DatabaseText(code));
    return std::nullopt;
}

int RunDownload(const std::vector<std::string>& raw)
{
    CInterruptScope interrupt;
    STransferArgs args;
    CProject project;
    CKSPanelRec panel;
    std::string problem;
    if (const std::optional<int> ended = StartCommand("download", kDownloadUsage, raw, args, project, panel, problem))
        return *ended;
    const char* const unchanged = "nothing was sent to the panel";
    if (g_cancel)
        return Cancelled(args, unchanged);
    CTransferReport report;
    CString name = args.panel.c_str();
    CFerrydock dock(&project.Db(), &name, &panel, &CTransferReport::Callback, &report);
    // A folder whose emptying was cut short may still hold pieces of an earlier
    // preparation: only a whole one goes to the panel.
    CString reason;
    bool unreadable = false;
    const bool whole = dock.IsPreparedFolderWhole(args.folder.c_str(), reason, &unreadable);
    if (!whole && unreadable)
        return Fail(args, reason.GetString());
    if (!whole)
        return Fail(args, "panel '" + args.panel + "' is not prepared in " + args.folder + ": " + reason.GetString() +
                              " (run vantrel prepare)");

    CExchange exchange;
    if (!exchange.Reach(args, panel.m_PanelType, problem))
        return g_cancel ? Cancelled(args, unchanged) : Fail(args, problem);
    interrupt.SetPanel(args.id);
    if (g_cancel)
        return Cancelled(args, unchanged);
    const CFerrydock::EState result = dock.DownLoad(args.id, args.folder.c_str(), panel.m_PanelType);
    if (g_cancel)
        return Cancelled(args, "the project is unchanged");
    return result == CFerrydock::EState::Completed ? kExitOk : Fail(args, "the download failed");
}

// Every record of the upload, or none: the project changes only when all went in.
// An unpack that reported an error, even one it went past, stores nothing.
int StoreUploadedRecords(const STransferArgs& args, CFerrydock& dock, CDaoDatabase* db, int panelType,
                         const CTransferReport& report, long& stored)
{
    const SUploadStore outcome = StoreUpload(dock, db, args.folder.c_str(), args.panel.c_str(), panelType,
                                             [] { return g_cancel.load(); }, [&report] { return report.Errors(); });
    switch (outcome.result) {
    case SUploadStore::EResult::Stored:
        break;
    case SUploadStore::EResult::Cancelled:
        return Cancelled(args, "the project is unchanged");
    case SUploadStore::EResult::DatabaseFailed:
        return Fail(args, "storing the records: " + DatabaseText(outcome.status) + "; the project is unchanged");
    case SUploadStore::EResult::ErrorsReported:
        return Fail(args, "errors were reported while unpacking the upload; the project is unchanged");
    case SUploadStore::EResult::UnpackFailed:
        return Fail(args, "the upload could not be unpacked; the project is unchanged");
    }
    stored = outcome.stored;
    return kExitOk;
}

int RunUpload(const std::vector<std::string>& raw)
{
    CInterruptScope interrupt;
    STransferArgs args;
    CProject project;
    CKSPanelRec panel;
    std::string problem;
    if (const std::optional<int> ended = StartCommand("upload", kUploadUsage, raw, args, project, panel, problem))
        return *ended;
    const char* const unchanged = "the project is unchanged";
    if (g_cancel)
        return Cancelled(args, unchanged);
    CProject target;
    if (!args.into.empty()) {
        if (const UINT code = target.OpenOrCreate(args.into))
            return Fail(args, args.into + ": " + DatabaseText(code));
    }
    CDaoDatabase*& db = args.into.empty() ? project.Db() : target.Db();

    CExchange exchange;
    if (!exchange.Reach(args, panel.m_PanelType, problem))
        return g_cancel ? Cancelled(args, unchanged) : Fail(args, problem);
    interrupt.SetPanel(args.id);
    if (g_cancel)
        return Cancelled(args, unchanged);
    CTransferReport report;
    CString name = args.panel.c_str();
    CFerrydock dock(&db, &name, &panel, &CTransferReport::Callback, &report);
    const CFerrydock::EState fetched = dock.UpLoad(args.id, args.folder.c_str(), panel.m_PanelType);
    if (g_cancel)
        return Cancelled(args, unchanged);
    if (fetched != CFerrydock::EState::Completed)
        return Fail(args, "the upload failed; the project is unchanged");
    long stored = 0;
    if (const int code = StoreUploadedRecords(args, dock, db, panel.m_PanelType, report, stored); code != kExitOk)
        return code;
    // Committed: no signal changes the outcome from here on.
    if (!target.Keep(problem))
        return Fail(args, args.into + ": the new project was not put in place (" + problem + "); the upload is kept in " +
                              target.Partial());
    std::printf("stored %ld records of panel '%s' in %s\n", stored, args.panel.c_str(),
                (args.into.empty() ? args.project : args.into).c_str());
    return kExitOk;
}

}  // namespace

KS_HOST_COMMAND("download", kDownloadUsage, RunDownload);
KS_HOST_COMMAND("upload", kUploadUsage, RunUpload);

/*
 * Manages the library-wide transfer links with their watcher, and gives each transfer object its
 * reporting and the upkeep of its prepared folder. Messages in every form end in Report, which
 * hands them to the host and notes errors that must fail a running preparation. Paths into the
 * panel's folder come from BuildFilePath, which leaves them empty for an unusable panel name, so
 * callers test for that before touching the disk. The status file ties the folder functions
 * together: its time decides whether to prepare again, it is deleted before the other files, and
 * its presence is the first thing a completeness check looks for.
 */
#include "Ferrydock.h"

#include "BareName.h"
#include "FerrydockPaths.h"
#include "HostTransferProtocol.h"
#include "PanelWatcher.h"
#include "TransferStrings.h"
#include "afx/AfxStringTable.h"
#include "afx/CException.h"
#include "database/KSDB.h"
#include "larkpost/KSLog.h"
#include "registry/KSRegAccess.h"
#include "toolmere/FileUtils.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <new>

// Declared in this order so that the watcher goes before the links it uses, and
// the high-speed link before the standard one, when the library unloads.
CAutoObjPtr<CHostTransferInterface> CFerrydock::m_aupPanelCom;
CAutoObjPtr<CHostTransferInterface> CFerrydock::m_aupFastPanelCom;
CAutoObjPtr<CPanelWatcher> CFerrydock::m_auWatcher;

extern "C" void InitExchange() { CFerrydock::InitPanelCom(); }
extern "C" void ExitExchange() { CFerrydock::ExitPanelCom(); }

namespace {

constexpr const char* kStatusFile = "SUCCESS.OK";
constexpr const char* kGranularityValue = "AddressGranularity";
constexpr DWORD kDefaultGranularity = 32;
// Counts the numbered pairs from DB0000 to DB0010.
constexpr int kRuntimeDatabaseFiles = 11;
constexpr const char* kRuntimeOtherFiles[] = {"Pins.csv", "AlarmLog.csv", "EventLog.csv", "OPC Server.kos",
                                              "OPC Server.csv"};

// Joins the two halves into one number that can be compared. The high half is widened before the
// shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 0 give 4294967296.
ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The address granularity of the communication blocks; written back so that the
// value exists for whoever wants to change it.
WORD ReadAddressGranularity()
{
    CKSRegAccess registry;
    const CString key = FerrydockString(IDS_REG_KEY);
    DWORD value = kDefaultGranularity;
    registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, kGranularityValue, &value);
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, key, kGranularityValue, value);
    // The registry gets the whole value back, but the object keeps the low 16 bits: 65568 becomes
    // 32.
    return static_cast<WORD>(value & 0xFFFF);
}

// A protocol file of the panel's folder is stale when the registered file of the
// same name was installed after the copy was made.
bool ProtocolCopyIsStale(const CString& copy, const CString& registeredFolder)
{
    FILETIME copied{};
    FILETIME installed{};
    // A time that cannot be read on either side counts as not stale, so a copy with no registered
    // counterpart does not by itself force a new preparation.
    if (!GetFileTime(copied, copy, ETimeType::Creation))
        return false;
    if (!GetFileTime(installed, JoinPath(registeredFolder, FileNameOf(copy)), ETimeType::Creation))
        return false;
    return Ticks(installed) > Ticks(copied);
}

void RemoveFile(const CString& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path.str()), ignored);
}

}  // namespace

// The granularity is read anew for each object, so a changed registry value applies from the next
// object on. The eight upload files match the eight kinds of ESet and must be kept in step with
// it.
CFerrydock::CFerrydock(CDaoDatabase** database, CString* panelName, CKSPanelRec* panel,
                       HostTransferCallback callback, void* user)
    : m_pPanel(panel),
      m_ppDatabase(database),
      m_pPanelName(panelName),
      m_pCallback(callback),
      m_pUser(user),
      m_wAddressGranularity(ReadAddressGranularity()),
      m_UploadFiles{CPackedFile(EScreenType::eNone), CPackedFile(EScreenType::eNone), CPackedFile(EScreenType::eNone),
                    CPackedFile(EScreenType::eNone), CPackedFile(EScreenType::eNone), CPackedFile(EScreenType::eNone),
                    CPackedFile(EScreenType::eNone), CPackedFile(EScreenType::eNone)}
{
}

CFerrydock::~CFerrydock() = default;

// The links write their settings back when they go, through tables and registry
// state that were made while they were built; released from a handler registered
// after those, they go before any of it, high-speed link first.
static void ReleaseLinks()
{
    CFerrydock::m_auWatcher = nullptr;
    CFerrydock::m_aupFastPanelCom = nullptr;
    CFerrydock::m_aupPanelCom = nullptr;
}

void CFerrydock::InitPanelCom()
{
    if (!m_aupPanelCom.IsNull() || !m_aupFastPanelCom.IsNull())
        return;
    // The links come first because the watcher is built on both. Running out of memory is logged
    // and not passed on, so the caller learns nothing from the call itself.
    try {
        m_aupPanelCom = HostTransferClassFactory(1);
        m_aupFastPanelCom = HostTransferClassFactory(0);
        m_auWatcher = new CPanelWatcher(m_aupPanelCom, m_aupFastPanelCom);
        m_auWatcher->StartWatch();
    } catch (CMemoryException* e) {
        // The text is copied into the log before Delete, which frees the exception that owns it.
        KSLogMessage(KS_LOG_ERROR, "Transfer links: %s", static_cast<const char*>(e->GetErrorText()));
        e->Delete();
    } catch (const std::bad_alloc&) {
        KSLogMessage(KS_LOG_ERROR, "Transfer links: out of memory");
    }
    // As a local static this registers the handler once, however often the function is called.
    // Exit handlers run in reverse order, so it comes before the destruction of statics completed
    // earlier.
    static const bool released = std::atexit(ReleaseLinks) == 0;
    (void)released;
}

void CFerrydock::ExitPanelCom()
{
    // There is no watcher when the links were never set up or setting them up failed.
    if (!m_auWatcher.IsNull())
        m_auWatcher->StopWatch();
}

bool CFerrydock::Report(eMessageType type, const char* text)
{
    // Noted before the callback is looked at, so an error fails the preparation even when the host
    // gave no callback. Warnings leave the flag alone.
    if (m_bPreparing && (type == mtError || type == mtSevereError))
        m_bPreparationFaulted = true;
    if (!m_pCallback)
        return false;
    return m_pCallback(type, text, 0, m_pUser);
}

bool CFerrydock::ReportV(eMessageType type, const char* format, va_list args)
{
    CString text;
    text.FormatV(format, args);
    // The finished text is passed on as plain text, so a percent sign that came in with an
    // argument is not expanded again.
    return Report(type, text);
}

bool CFerrydock::ReportProgress(eMessageType type, UINT stringId, ...)
{
    const CString format = FerrydockString(stringId);
    va_list args;
    va_start(args, stringId);
    const bool result = ReportV(type, format, args);
    va_end(args);
    return result;
}

bool CFerrydock::ReportProgress(eMessageType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = ReportV(type, format, args);
    va_end(args);
    return result;
}

bool CFerrydock::ReportProgress(UINT code)
{
    CString text;
    if (KSDBGetErrCodeMessage(text, code))
        return Report(mtError, text);
    // The cast selects the overload that takes a text number; the unknown code follows as its
    // argument.
    return ReportProgress(mtError, static_cast<UINT>(IDS_UNKNOWN_DB_ERROR), static_cast<int>(code));
}

void CFerrydock::BuildFilePath(CString& out, const char* folder, const char* file) const
{
    // Cleared first, so a missing or refused panel name leaves an empty path and not the caller's
    // old one.
    out.Empty();
    if (!m_pPanelName || !IsBareName(*m_pPanelName))
        return;
    out = JoinPath(folder, *m_pPanelName);
    if (file)
        out = JoinPath(out, file);
}

bool CFerrydock::NeedtoPrepare(const char* folder, const char*, CTime& databaseTime) const
{
    CString status;
    BuildFilePath(status, folder, kStatusFile);
    FILETIME written{};
    if (status.IsEmpty() || !GetFileTime(written, status, ETimeType::LastWrite))
        return true;
    // Equal times count as changed: a project time of 100 against a status file of 100 means
    // preparing again.
    bool result = !(databaseTime < CTime(written));

    CString registered;
    // Without a registered protocol folder the project's time alone decides.
    if (!ReadLocation(kProtocolLocationKey, registered))
        return result;
    CString panelFolder;
    BuildFilePath(panelFolder, folder, nullptr);
    CStringArray copies;
    FindFiles(JoinPath(panelFolder, "*.pro"), copies);
    // A stale copy can only turn the answer to true; fresh copies do not undo a changed project.
    for (INT_PTR i = 0; i < copies.GetSize(); ++i)
        if (ProtocolCopyIsStale(copies[i], registered))
            result = true;
    return result;
}

void CFerrydock::DeleteAllFiles(const char* folder, bool runtimeToo) const
{
    CString panelFolder;
    BuildFilePath(panelFolder, folder, nullptr);
    // An unusable panel name skips this part, but the runtime files below are still removed when
    // asked for.
    if (!panelFolder.IsEmpty()) {
        // The status file goes first: a folder emptied only half way must never
        // still say that it is prepared.
        RemoveFile(JoinPath(panelFolder, kStatusFile));
        CStringArray files;
        FindFiles(JoinPath(panelFolder, "*.*"), files);
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            RemoveFile(files[i]);
    }
    if (!runtimeToo)
        return;
    CString runtime;
    if (!ReadLocation(kRuntimeLocationKey, runtime))
        return;
    const CString local = JoinPath(runtime, kLocalPanelFolder);
    // The last pair is DB0010, as the count starts at 0.
    for (int n = 0; n < kRuntimeDatabaseFiles; ++n) {
        CString name;
        name.Format("DB%04d.idx", n);
        RemoveFile(JoinPath(local, name));
        name.Format("DB%04d.zdb", n);
        RemoveFile(JoinPath(local, name));
    }
    for (const char* name : kRuntimeOtherFiles)
        RemoveFile(JoinPath(local, name));
}

bool CFerrydock::IsPreparedFolderWhole(const char* folder, CString& reason, bool* unreadable) const
{
    CString panelFolder;
    BuildFilePath(panelFolder, folder, nullptr);
    CString problem;
    const EPathKind status =
        panelFolder.IsEmpty() ? EPathKind::Missing : LookAtPath(JoinPath(panelFolder, kStatusFile), problem);
    // The flag is written on this path only, so the caller must set it to false beforehand.
    if (status == EPathKind::Unknown) {
        reason = problem;
        if (unreadable)
            *unreadable = true;
        return false;
    }
    if (status != EPathKind::File) {
        reason = "it is not prepared";
        return false;
    }
    CStringArray packed;
    CStringArray indexes;
    FindFiles(JoinPath(panelFolder, "*.zdb"), packed);
    FindFiles(JoinPath(panelFolder, "*.idx"), indexes);
    // Reduces a path to its name without folder and extension, in capitals, so that
    // "/p/db0002.zdb" and "/p/DB0002.idx" both give "DB0002" and are matched.
    const auto stem = [](const CString& path) {
        CString name = path.Mid(path.ReverseFind('/') + 1);
        name = name.Left(name.ReverseFind('.'));
        name.MakeUpper();
        return name;
    };
    // Bit 1 stands for the packed file and bit 2 for the index, so 3 is a complete pair.
    std::map<std::string, int> pairs;
    for (INT_PTR i = 0; i < packed.GetSize(); ++i)
        pairs[stem(packed[i]).GetString()] |= 1;
    for (INT_PTR i = 0; i < indexes.GetSize(); ++i)
        pairs[stem(indexes[i]).GetString()] |= 2;
    // Looking up a missing name adds it with 0, but the function then returns, so the loop below
    // meets only 1, 2 or 3.
    if (pairs["DB0002"] != 3) {
        reason = "its panel file DB0002.zdb or its index is missing";
        return false;
    }
    for (const auto& [name, have] : pairs) {
        if (have != 3) {
            // A value of 1 means that the packed file is there alone, so the index is named as
            // missing; 2 is the reverse. The map is sorted, so the first incomplete name in order
            // is reported.
            reason = CString("the ") + (have == 1 ? "index" : "packed file") + " of " + name.c_str() + " is missing";
            return false;
        }
    }
    return true;
}

// Must come after the other files are written, since NeedtoPrepare takes this file's last write as
// the time of the preparation. The file stays empty: its presence and time carry the meaning.
void CFerrydock::CreateStatusFile(const char* folder) const
{
    CString path;
    BuildFilePath(path, folder, kStatusFile);
    if (path.IsEmpty())
        return;
    if (FILE* file = std::fopen(path, "wb"))
        std::fclose(file);
}

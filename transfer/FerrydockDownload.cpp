// The download of a prepared panel folder: over a serial link the revision and
// firmware checks, firmware, the protocol set of a graphic panel, protocol and
// database files, then the clock or the end of the transfer mode; over the network
// the index and packed files one by one.
#include "Ferrydock.h"

#include "BareName.h"
#include "comms/ComBlock.h"
#include "FerrydockPaths.h"
#include "FerrydockTransfer.h"
#include "KSSockProtocol.h"
#include "PanelWatcher.h"
#include "TransferStrings.h"
#include "records/KSPanelRec.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "registry/KSRegAccess.h"
#include "toolmere/FileUtils.h"
#include "toolmere/MessagePump.h"
#include "zip/KSCompress.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// FirmwarePath takes this one file for every graphic panel, whatever revision letter the panel
// reported.
constexpr const char* kGraphicFirmware = "UppA.frm";
constexpr const char* kProtocolLog = "Protlog.txt";
constexpr const char* kProtocolVersion = "ProtocolVersion.txt";
constexpr const char* kProtocolArchive = "protocols.dat";
constexpr const char* kDatabaseArchive = "Database.dat";
constexpr const char* kPanelDrivers[] = {"CECorran.dll", "CEV18P3 and V52P.dll"};
constexpr const char* kKillPacketText = "Sent kill packet to panel";
// The progress a network download announces, whatever the number of its files.
constexpr int kNetProgressUnits = 20;
// The protocol whose panel-side driver files a graphic panel always gets.
constexpr const char* kDefaultPanelProtocol = "18";

// The least firmware version (major * 10 + minor) a panel type must already run.
UINT MinimumFirmware(int panelType)
{
    // With the version packed as major * 10 + minor, a panel at 2.4 counts as 24: enough for type
    // 2, too old for type 0. Types not listed here, 5 among them, get 0 and so pass at any
    // version.
    switch (panelType) {
    case 0:
    case 1: return 25;
    case 2:
    case 3:
    case 4:
    case 9: return 24;
    case 6:
    case 7:
    case 8:
    case 10: return 10;
    default: return 0;
    }
}

bool TakesClock(int panelType) { return panelType >= 2 && panelType <= 5; }

// The panel's option byte: bit 1 keeps the clock from being sent after a download.
constexpr BYTE kNoClockAfterDownload = 2;

CString CurrentDirectory()
{
    // The overload with an error code does not throw; when the directory cannot be read, "." still
    // gives the callers a usable relative base.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? CString(".") : CString(here.string().c_str());
}

std::string WithoutLineEnd(std::string line)
{
    // Files opened in binary mode keep the carriage return that getline leaves behind, so
    // "a.dll\r" becomes "a.dll" before it is used as a file name.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

}  // namespace

bool IsGraphicPanelType(int panelType) { return IsGraphicScreenType(static_cast<EScreenType>(panelType)); }

// The constructor and destructor form a pair: a watcher suspended here is resumed on every way out
// of the owning scope, early returns included. A null watcher is allowed and leaves only the wait
// cursor.
CWatchSuspension::CWatchSuspension(CPanelWatcher* watcher) : m_pWatcher(watcher)
{
    if (m_pWatcher)
        m_pWatcher->SuspendWatch();
    GetUiServices().BeginWaitCursor();
}

CWatchSuspension::~CWatchSuspension()
{
    if (m_pWatcher)
        m_pWatcher->ResumeWatch();
    GetUiServices().EndWaitCursor();
}

int SendMethodOf(BYTE id)
{
    CPanelWatcher* watcher = CFerrydock::m_auWatcher;
    return watcher ? static_cast<int>(watcher->GetMethodOfSending(id)) : SWatch::SM_SERIAL;
}

// Any method other than serial gets the fast link, and either pointer may be null, so the caller
// has to test the result before using it.
CHostTransferInterface* LinkFor(int method)
{
    return method == SWatch::SM_SERIAL ? CFerrydock::m_aupPanelCom.Get() : CFerrydock::m_aupFastPanelCom.Get();
}

int CFerrydock::s_nNetReplyTimeout = CKSSockProtocol::kDefaultReplyTimeout;

// Type 3 with revision 'B' gives "MidB.frm" in the current directory. Type 9 has one fixed name
// that ignores the revision, and an unknown type leaves the path empty rather than pointing at the
// bare directory.
void CFerrydock::BuildFirmwareName(CString& path, int panelType, char revision)
{
    CString name;
    switch (panelType) {
    case 0:
    case 1: name.Format("Low%c.frm", revision); break;
    case 2:
    case 3:
    case 4: name.Format("Mid%c.frm", revision); break;
    case 5: name.Format("Tch%c.frm", revision); break;
    case 6:
    case 7:
    case 8:
    case 10: name.Format("Upp%c.frm", revision); break;
    case 9: name = "panel0009.frm"; break;
    default: break;
    }
    path = name.IsEmpty() ? CString() : JoinPath(CurrentDirectory(), name);
}

void CFerrydock::GrowProgressRange(long units)
{
    // The member keeps the total even when there is no callback, while the callback is handed only
    // the units being added.
    m_nProgressRange += static_cast<int>(units);
    if (m_pCallback)
        m_pCallback(mtProgressRange, nullptr, units, m_pUser);
}

// Ends a failed transfer with its messages and returns Failed, so that callers can return the call
// itself. A cancel gets just the aborted line. For other failures the link's own text is
// preferred, and unknownText is used when the link is null or has no text for the status.
CFerrydock::EState CFerrydock::FailTransfer(CHostTransferInterface* link, UINT status, UINT unknownText)
{
    if (status != HT_CANCELLED) {
        CString text;
        if (link && link->GetErrorString(status, text))
            Report(mtError, text);
        else
            ReportProgress(mtError, unknownText);
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
    return EState::Failed;
}

// A true result means the error and the aborted line have already been reported, so the caller
// must return without reporting again.
bool CFerrydock::RefusesNetwork(int method, int panelType)
{
    if (method != SWatch::SM_NETWORK || IsGraphicPanelType(panelType))
        return false;
    ReportProgress(mtError,
                   "Panel '%s' of type %d is reached over a serial port only; the network takes the graphic panel "
                   "types 6, 7, 8 and 10",
                   static_cast<const char*>(PanelName()), panelType);
    ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
    return true;
}

CFerrydock::EState CFerrydock::DownLoad(BYTE id, const char* folder, int panelType)
{
    // This stands before the first check so that the watcher stays suspended for the whole
    // download and resumes on each of the returns below.
    CWatchSuspension suspended(m_auWatcher);
    const int method = SendMethodOf(id);
    if (RefusesNetwork(method, panelType))
        return EState::Failed;
    // Both download paths read the folder from this member, so it has to be set before either
    // starts. An empty result is treated as a file error, and with no link given the general error
    // text is shown.
    BuildFilePath(m_csFolder, folder, nullptr);
    if (m_csFolder.IsEmpty())
        return FailTransfer(nullptr, HT_FILE_ERROR, IDS_DOWNLOAD_UNKNOWN_ERROR);
    // RefusesNetwork has already turned away the other panel types on the network, so what goes on
    // below is reached over one of the two links of LinkFor.
    if (IsGraphicPanelType(panelType) && method == SWatch::SM_NETWORK)
        return DownLoadNetwork(id);
    // DownLoadSerial sets this when it has already shown a specific error; then only the aborted
    // line follows, and no second error message from FailTransfer.
    bool reported = false;
    const UINT status = DownLoadSerial(id, panelType, method, reported);
    if (status == HT_NO_ERROR) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOAD_FINISHED), static_cast<const char*>(PanelName()),
                       static_cast<int>(id));
        return EState::Completed;
    }
    if (reported) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
        return EState::Failed;
    }
    return FailTransfer(LinkFor(method), status, IDS_DOWNLOAD_UNKNOWN_ERROR);
}

// The revision check asks the link the panel is reached on: a panel wired only to
// the high-speed link does not answer on the standard one.
UINT CFerrydock::DownLoadSerial(BYTE id, int panelType, int method, bool& reported)
{
    CHostTransferInterface* link = LinkFor(method);
    if (!link)
        return HT_UNKNOWN_DOWNLOAD_ERROR;
    char revision = ' ';
    // The revision comes first because a mismatch must stop the download before anything is
    // written to the panel. The letter read here also picks the firmware file further down.
    if (const UINT status = CheckRevision(*link, id, revision))
        return status;

    ReportProgress(mtInformation, static_cast<UINT>(IDS_CHECKING_FIRMWARE));
    UINT major = 0;
    UINT minor = 0;
    const UINT version = link->GetPanelFirmVersion(id, major, minor);
    // A bad version reply is not a failure here: it counts as version 0.0, which below means that
    // the panel needs its firmware. Other errors end the download.
    if (version == HT_BAD_VERSION_REPLY)
        major = minor = 0;
    else if (version != HT_NO_ERROR)
        return version;
    const bool needsFirmware = major == 0 && minor == 0;
    // Version 0.0 skips the minimum test, since firmware is about to be sent anyway. A type 1
    // panel at 2.4 gives 24, below its minimum of 25, and is refused with HT_WRONG_PANEL.
    if (!needsFirmware && major * 10 + minor < MinimumFirmware(panelType)) {
        ReportProgress(mtError, static_cast<UINT>(IDS_OLD_FIRMWARE), static_cast<const char*>(PanelName()));
        reported = true;
        return HT_WRONG_PANEL;
    }
    if (!needsFirmware)
        ReportProgress(mtInformation, static_cast<UINT>(IDS_FIRMWARE_FOUND));

    // One unit is added for the firmware, if it is sent, and one for each matching file: firmware
    // with two .pro, three .idx and three .zdb files makes 9.
    GrowProgressRange((needsFirmware ? 1 : 0) + CountFiles(JoinPath(m_csFolder, "*.pro")) +
                     CountFiles(JoinPath(m_csFolder, "*.idx")) + CountFiles(JoinPath(m_csFolder, "*.zdb")));
    if (needsFirmware) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOADING_FIRMWARE));
        CString firmware = FirmwarePath(panelType, revision);
        if (const UINT status = link->DownloadSoftware(id, &firmware, m_pCallback, m_pUser))
            return status;
    }
    // This has no status to test, because files of the set that fail to go across do not end the
    // download.
    if (IsGraphicPanelType(panelType))
        SendProtocolSet(*link, id);

    ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOADING_PROTOCOL), static_cast<const char*>(PanelName()),
                   static_cast<int>(id));
    const UINT protocols = link->DownloadProtocol(id, &m_csFolder, m_pCallback, m_pUser);
    // HT_FILE_ERROR from the protocol step is tolerated and the database is still sent; any other
    // error ends the download here.
    if (protocols != HT_NO_ERROR && protocols != HT_FILE_ERROR)
        return protocols;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOADING_CONFIGURATION),
                   static_cast<const char*>(PanelName()), static_cast<int>(id));
    if (const UINT status = link->DownloadDatabase(id, &m_csFolder, m_pCallback, m_pUser))
        return status;
    return FinishPanel(*link, id, panelType, method);
}

UINT CFerrydock::CheckRevision(CHostTransferInterface& link, BYTE id, char& revision)
{
    if (const UINT status = link.GetPanelRevision(id, revision))
        return status;
    // Without a panel record revision A is assumed. A panel set up as eRevB that answers 'A' is
    // refused, and so is one that answers a letter other than 'A' or 'B'.
    const LONG configured = m_pPanel ? m_pPanel->m_HardwareRevision : eRevA;
    const bool matches = (configured == eRevA && revision == 'A') || (configured == eRevB && revision == 'B');
    return matches ? HT_NO_ERROR : HT_WRONG_REVISION;
}

CString CFerrydock::FirmwarePath(int panelType, char revision) const
{
    CString path;
    if (!IsGraphicPanelType(panelType)) {
        BuildFirmwareName(path, panelType, revision);
        return path;
    }
    // The graphic firmware lies in the runtime location from the registry, not in the current
    // directory. If that location cannot be read the path stays empty.
    CString runtime;
    if (ReadLocation(kRuntimeLocationKey, runtime))
        path = JoinPath(runtime, kGraphicFirmware);
    return path;
}

// The clock for the panel types that keep time, the end of the transfer mode for
// the graphic ones; the box is shown whatever the mode exit answered.
UINT CFerrydock::FinishPanel(CHostTransferInterface& link, BYTE id, int panelType, int method)
{
    if (TakesClock(panelType)) {
        // The option byte is tested by its bit, not its whole value: 3 & 2 is 2 and holds the
        // clock back, while 1 & 2 is 0 and lets it go. A clock that is held back counts as
        // success.
        const bool suppressed = m_pPanel && (m_pPanel->m_DisableBeeper & kNoClockAfterDownload);
        if (suppressed || method != SWatch::SM_SERIAL || !m_aupPanelCom)
            return HT_NO_ERROR;
        return m_aupPanelCom->SendClockPacket(id);
    }
    if (!IsGraphicPanelType(panelType))
        return HT_NO_ERROR;
    // The status is kept across the message box, so the user's answer does not alter the result of
    // the download.
    const UINT status = link.SendModeExit(id);
    GetUiServices().MessageBox(kKillPacketText, nullptr, MB_OK);
    return status;
}

// The protocol set of a graphic panel: every file "Protlog.txt" names, then
// "ProtocolVersion.txt" listing them and the panel-side drivers; a file that cannot
// be sent does not stop the download. The set is also kept as "protocols.dat".
void CFerrydock::SendProtocolSet(CHostTransferInterface& link, BYTE id)
{
    const CString logPath = JoinPath(m_csFolder, kProtocolLog);
    std::error_code unseen;  // a log that cannot be looked at is made, or the open below fails
    if (!std::filesystem::exists(logPath.str(), unseen))
        std::ofstream(logPath.str(), std::ios::binary);
    const CString versionPath = JoinPath(m_csFolder, kProtocolVersion);
    CStringList archived;
    {
        // The enclosing block closes both streams before the version file is sent and packed
        // below. Without it, text still in the buffer could be missing from what the panel
        // receives.
        std::ifstream log(logPath.str(), std::ios::binary);
        std::ofstream version(versionPath.str(), std::ios::binary | std::ios::trunc);
        version << "MajorVersion = 0\r\nMinorVersion = 0\r\n";
        std::string line;
        while (std::getline(log, line)) {
            const std::string name = WithoutLineEnd(line);
            version << name << "\r\n";
            // A name from the file must stay inside the panel's folder.
            if (name.empty() || !IsBareName(name.c_str()))
                continue;
            CString path = JoinPath(m_csFolder, name.c_str());
            // The path is noted before the send and whatever its result, so the archive also holds
            // files that did not reach the panel.
            archived.AddTail(path);
            link.DownloadProtocolFile(id, &path, m_pCallback, m_pUser);
        }
    }
    // The link takes a pointer to a string it may change, hence a copy of the constant path.
    CString version = versionPath;
    archived.AddTail(version);
    link.DownloadProtocolFile(id, &version, m_pCallback, m_pUser);
    // The driver files are sent from the panel's folder but not added to the list, so
    // "protocols.dat" does not contain them.
    for (const char* driver : kPanelDrivers) {
        CString path = JoinPath(m_csFolder, driver);
        link.DownloadProtocolFile(id, &path, m_pCallback, m_pUser);
    }
    // Packing has to wait until the list is complete. A failure is only logged, since the archive
    // is a local copy and the transfer does not depend on it.
    if (!CKSCompress().PackFile(&archived, JoinPath(m_csFolder, kProtocolArchive)))
        KSLogMessage(KS_LOG_ERROR, "CFerrydock::DownLoad could not write %s", static_cast<const char*>(kProtocolArchive));
    link.DownloadProtocolFile(id, nullptr, m_pCallback, m_pUser);
}

// Shared by all docks, unlike m_bNetStop, and atomic so that it can be set from another thread.
// ReachNetPanel clears only m_bNetStop, so a flag already raised here cancels a new download at
// its first check.
std::atomic<bool> CFerrydock::s_bNetCancel{false};

bool CFerrydock::ReachNetPanel(BYTE id, CKSSockProtocol& panel)
{
    CString address;
    if (!m_auWatcher || !m_auWatcher->GetPanelsIPAddress(id, address) || address.IsEmpty())
        return false;
    // Cleared for each download; otherwise a stop asked for during an earlier one would cancel
    // this one at once.
    m_bNetStop = false;
    panel.SetReplyTimeout(s_nNetReplyTimeout);
    panel.SetupConnection(address, m_auWatcher->GetSocketPort());
    // Every wait of the exchange lets the host run and hears its cancel.
    panel.SetCancelCheck([this] {
        // Messages are handled before the flags are read, so a cancel raised by one of the
        // handlers takes effect in this same check. The check captures this object, which must
        // therefore outlive the panel connection.
        ProcessWindowMessages();
        return s_bNetCancel.load() || m_bNetStop;
    });
    return true;
}

// Over the network only the index and packed files go, one message each. A panel
// that closes or resets the connection has not taken what was sent into it: the
// download then fails, and so it does when the host cancels.
CFerrydock::EState CFerrydock::DownLoadNetwork(BYTE id)
{
    CKSSockProtocol panel;
    if (!ReachNetPanel(id, panel)) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
        return EState::Failed;
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_CHECKING_FIRMWARE));
    int major = 0;
    int minor = 0;
    // This is the first exchange with the panel, and its failure ends the download. The version is
    // only reported here; no minimum is applied as on the serial path. A cancel is told apart from
    // a timeout so that it shows no error text.
    if (!panel.UploadSoftwareVersion(major, minor))
        return FailTransfer(m_aupPanelCom, panel.Cancelled() ? UINT{HT_CANCELLED} : UINT{PROTOCOL_TIMEOUT},
                            IDS_DOWNLOAD_UNKNOWN_ERROR);
    ReportProgress(mtInformation, static_cast<UINT>(IDS_FIRMWARE_VERSION), major, minor);
    GrowProgressRange(kNetProgressUnits);
    ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOADING_CONFIGURATION),
                   static_cast<const char*>(PanelName()), static_cast<int>(id));

    CStringArray files;
    FindFiles(JoinPath(m_csFolder, "*.idx"), files);
    CStringArray packed;
    FindFiles(JoinPath(m_csFolder, "*.zdb"), packed);
    // Appending keeps the order of sending: all index files first, then the packed ones.
    files.Append(packed);
    CStringList sent;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        // Once the connection is lost or the host cancels, the remaining files are skipped but the
        // loop still steps the progress. A single failed file does not stop the others; the count
        // at the end catches it.
        if (!panel.ConnectionLost() && !panel.Cancelled() && panel.DownLoadDatabase(files[i]))
            sent.AddTail(files[i]);
        // A true answer from StepProgress is a wish to stop. It is passed on through the flag that
        // the panel's cancel check reads, so the next test of Cancelled can see it.
        if (StepProgress())
            m_bNetStop = true;
    }
    // Only the files that were sent go into the archive, and a failure to write it is logged
    // without failing the download.
    if (!CKSCompress().PackFile(&sent, JoinPath(m_csFolder, kDatabaseArchive)))
        KSLogMessage(KS_LOG_ERROR, "CFerrydock::DownLoad could not write %s", static_cast<const char*>(kDatabaseArchive));
    // Fills up the announced range: six files leave 14 steps to make, and twenty or more leave
    // none.
    for (INT_PTR step = files.GetSize(); step < kNetProgressUnits; ++step)
        StepProgress();
    // The transfer mode must be ended while the connection is still open, so the order of the two
    // calls matters. After a loss or a cancel neither is made.
    const bool ended = !panel.ConnectionLost() && !panel.Cancelled() && panel.TerminateTransferMode() &&
                       panel.EndConnection();
    // Tested before the general failure, because a cancel also leaves ended false and would
    // otherwise be reported as a timeout.
    if (panel.Cancelled())
        return FailTransfer(m_aupPanelCom, HT_CANCELLED, IDS_DOWNLOAD_UNKNOWN_ERROR);
    // A proper end is not enough: with five of six files sent the download still fails.
    if (!ended || sent.GetCount() != files.GetSize()) {
        KSLogMessage(KS_LOG_ERROR, "CFerrydock::DownLoad: %d of %d files sent, the connection %s",
                     static_cast<int>(sent.GetCount()), static_cast<int>(files.GetSize()),
                     panel.ConnectionLost() ? "was lost" : "held");
        return FailTransfer(m_aupPanelCom, PROTOCOL_TIMEOUT, IDS_DOWNLOAD_UNKNOWN_ERROR);
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_DOWNLOAD_FINISHED), static_cast<const char*>(PanelName()),
                   static_cast<int>(id));
    return EState::Completed;
}

bool CFerrydock::SelectDefaultCEProtocolFiles()
{
    // Needs a graphic panel record and a folder already set in m_csFolder. The copying stops at
    // the first failure, and files copied before it stay in the panel's folder.
    if (!m_pPanel || !IsGraphicPanelType(m_pPanel->m_PanelType))
        return false;
    CString source;
    if (!ReadLocation(kProtocolLocationKey, source)) {
        KSLogMessage(KS_LOG_ERROR, "CFerrydock::SelectProtocolFile failed to get reg key value for protocol location");
        return false;
    }
    CString first;
    CString second;
    CKSRegAccess().GetProtocolFiles(kDefaultPanelProtocol, &first, &second);
    CString panelFolder;
    BuildFilePath(panelFolder, m_csFolder, nullptr);
    if (panelFolder.IsEmpty())
        return false;
    // The two names from the registry get the prefix "CE", so "X.dll" is looked for as "CEX.dll".
    // The last two are the driver files that SendProtocolSet later sends from this same folder.
    const CString names[] = {"CE" + first, "CE" + second, kPanelDrivers[0], kPanelDrivers[1]};
    for (const CString& name : names) {
        // The name is checked before it is joined to either path, so one with a directory in it
        // can neither read nor write outside the two folders.
        if (!IsBareName(name) || !CopyFileOver(JoinPath(source, name), JoinPath(panelFolder, name)))
            return false;
    }
    return true;
}

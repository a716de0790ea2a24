// The upload of a panel: its packed files fetched into the "Upload" subfolder of the
// panel's folder with the panel's software version beside them, and unpacked again
// into records for the host, references turned back into names.
#include "Ferrydock.h"

#include "FerrydockTransfer.h"
#include "KSSockProtocol.h"
#include "PanelWatcher.h"
#include "TransferStrings.h"
#include "comms/ComBlock.h"
#include "database/KSDB.h"
#include "database/KSImageRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "larkpost/KSLog.h"
#include "screenobjects/KSScriptRec.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr const char* kUploadFolder = "Upload";
constexpr const char* kVersionFile = "Version.dat";
// The files an upload brings, and the progress it announces for them.
constexpr int kUploadProgressUnits = 8;
// Longest file error text a message carries.
constexpr int kMaxErrorText = 260;

CString ErrorText(int error)
{
    CString text(std::strerror(error));
    return text.Left(kMaxErrorText);
}

// One packed file of an upload: its type, the record it is read into and its
// messages. Files that need not be there unpack silently when they are missing.
struct SUploadFile {
    int set;
    SRecID::EType type;
    UINT openMessage;
    bool reportAfterOpen;
    UINT startMessage;
    UINT doneMessage;
};

bool WantsScreenGroups(int panelType) { return (panelType >= 0 && panelType <= 5) || panelType == 9; }
bool WantsPanelMedia(int panelType) { return panelType >= 2 && panelType <= 10; }

std::unique_ptr<CKSRecord> RecordOfType(SRecID::EType type)
{
    switch (type) {
    case SRecID::ePoint: return std::make_unique<CKSPointRec>();
    case SRecID::ePanel: return std::make_unique<CKSPanelRec>();
    case SRecID::eScreenGroup: return std::make_unique<CKSScreenGroupRec>();
    case SRecID::eScript: return std::make_unique<CKSScriptRec>();
    case SRecID::eRecipeTemplate: return std::make_unique<CKSRecipeTemplate>();
    case SRecID::eRecipe: return std::make_unique<CKSRecipeRec>();
    case SRecID::eImage: return std::make_unique<CKSImageRec>();
    default: return std::make_unique<CKSScreenRec>();
    }
}

bool IsMissingFile(UINT status) { return status == KSDB_FILE_ERROR + CFileException::fileNotFound; }

bool IsOnDevicePort(const CKSRecord* record)
{
    const auto* point = dynamic_cast<const CKSPointRec*>(record);
    return point && point->m_PortNum != 0;
}

}  // namespace

// ---- The upload ----

// The panel's folder is made as a preparation makes it, with every missing folder
// above it, then its "Upload" subfolder. The upload folder is emptied first: a file
// left by an earlier upload would be unpacked as if this panel held it.
bool CFerrydock::PrepareUploadFolders(const CString& uploadFolder)
{
    for (const CString& path : {m_csFolder, uploadFolder}) {
        std::error_code error;
        std::filesystem::create_directories(path.str(), error);
        if (error) {
            ReportProgress(mtError, "cannot make the folder '%s': %s", path.GetString(), error.message().c_str());
            return false;
        }
    }
    // The files come in only after the panel has sent them: a folder that takes
    // none is said at once, and why.
    if (::access(uploadFolder, W_OK | X_OK) != 0) {
        ReportProgress(mtError, "cannot write in the folder '%s': %s", uploadFolder.GetString(),
                       std::strerror(errno));
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(uploadFolder.str(), error)) {
        std::error_code ignored;
        if (!entry.is_directory(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
    GrowProgressRange(kUploadProgressUnits);
    return true;
}

CFerrydock::EState CFerrydock::UpLoad(BYTE id, const char* folder, int panelType)
{
    CWatchSuspension suspended(m_auWatcher);
    const int method = SendMethodOf(id);
    if (RefusesNetwork(method, panelType))
        return EState::Failed;
    BuildFilePath(m_csFolder, folder, nullptr);
    if (m_csFolder.IsEmpty())
        return FailTransfer(nullptr, HT_FILE_ERROR, IDS_UPLOAD_UNKNOWN_ERROR);
    const CString uploadFolder = m_csFolder + "/" + kUploadFolder;
    EState result = EState::Completed;
    if (IsGraphicPanelType(panelType) && method == SWatch::SM_NETWORK) {
        result = UpLoadNetwork(id, uploadFolder);
    } else {
        bool reported = false;
        const UINT status = UpLoadSerial(id, uploadFolder, reported);
        if (status != HT_NO_ERROR && reported) {
            ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
            result = EState::Failed;
        } else if (status != HT_NO_ERROR) {
            result = FailTransfer(m_aupPanelCom, status, IDS_UPLOAD_UNKNOWN_ERROR);
        }
    }
    if (result != EState::Completed)
        return result;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_UPLOADED_FILE), static_cast<const char*>(uploadFolder));
    if (m_pCallback)
        m_pCallback(mtUploadEnd, nullptr, 0, m_pUser);
    return EState::Completed;
}

UINT CFerrydock::UpLoadSerial(BYTE id, const CString& uploadFolder, bool& reported)
{
    CHostTransferInterface* link = m_aupPanelCom;
    if (!link)
        return HT_UNKNOWN_DOWNLOAD_ERROR;
    char revision = ' ';
    if (const UINT status = CheckRevision(*link, id, revision))
        return status;
    if (!PrepareUploadFolders(uploadFolder)) {
        reported = true;
        return HT_FILE_ERROR;
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_VERSION_FROM_PANEL));
    UINT major = 0;
    UINT minor = 0;
    const UINT version = link->GetPanelFirmVersion(id, major, minor);
    if (version != HT_NO_ERROR && version != HT_BAD_VERSION_REPLY)
        return version;
    if (CreateVersionInfo(uploadFolder, static_cast<int>(major), static_cast<int>(minor)) != EState::Completed) {
        reported = true;
        return HT_FILE_ERROR;
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_UPLOAD_REQUEST), static_cast<const char*>(PanelName()),
                   static_cast<int>(id));
    CString target = uploadFolder;
    return link->UploadDatabase(id, &target, m_pCallback, m_pUser);
}

CFerrydock::EState CFerrydock::UpLoadNetwork(BYTE id, const CString& uploadFolder)
{
    if (!PrepareUploadFolders(uploadFolder)) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
        return EState::Failed;
    }
    CKSSockProtocol panel;
    if (!ReachNetPanel(id, panel)) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
        return EState::Failed;
    }
    const auto fail = [&](bool linkText) {
        if (!panel.Cancelled())
            panel.TerminateTransferMode();
        if (panel.OverBounds())
            ReportOverBounds();
        else if (linkText || panel.Cancelled())
            return FailTransfer(m_aupPanelCom, panel.Cancelled() ? UINT{HT_CANCELLED} : UINT{PROTOCOL_TIMEOUT},
                                IDS_UPLOAD_UNKNOWN_ERROR);
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
        return EState::Failed;
    };
    ReportProgress(mtInformation, static_cast<UINT>(IDS_VERSION_FROM_PANEL));
    int major = 0;
    int minor = 0;
    if (!panel.UploadSoftwareVersion(major, minor))
        return fail(true);
    ReportProgress(mtInformation, static_cast<UINT>(IDS_FIRMWARE_VERSION), major, minor);
    if (CreateVersionInfo(uploadFolder, major, minor) != EState::Completed)
        return fail(false);
    ReportProgress(mtInformation, static_cast<UINT>(IDS_UPLOAD_REQUEST), static_cast<const char*>(PanelName()),
                   static_cast<int>(id));
    if (!panel.UpLoadDatabase(uploadFolder))
        return fail(true);
    panel.TerminateTransferMode();
    return EState::Completed;
}

void CFerrydock::ReportOverBounds()
{
    const SUploadBounds& bounds = UploadBounds();
    ReportProgress(mtError, "The panel sent more than an upload may bring (%d files, %lu bytes, %d s); nothing was kept",
                   static_cast<int>(bounds.files), static_cast<unsigned long>(bounds.bytes), bounds.ms / 1000);
}

// The version is written as text and checked to the close, so that a full disk is
// a failed upload and not a file the unpack later misreads.
CFerrydock::EState CFerrydock::CreateVersionInfo(CString folder, int major, int minor)
{
    const CString path = folder + "/" + kVersionFile;
    const DWORD version = static_cast<DWORD>(static_cast<WORD>(major)) * 10 + static_cast<WORD>(minor);
    errno = 0;
    std::FILE* file = std::fopen(path, "w");
    bool written = file != nullptr && std::fprintf(file, "%lu", static_cast<unsigned long>(version)) > 0;
    if (file)
        written = std::fclose(file) == 0 && written;
    if (written)
        return EState::Completed;
    ReportProgress(mtError, static_cast<UINT>(IDS_CREATE_FILE_ERROR), static_cast<const char*>(ErrorText(errno ? errno : EIO)),
                   static_cast<const char*>(path));
    return EState::Failed;
}

CFerrydock::EState CFerrydock::GetVersionFromFile(CString folder, DWORD& version)
{
    const CString path = folder + "/" + kVersionFile;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_VERSION_FROM_FILE), static_cast<const char*>(path));
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        ReportProgress(mtError, static_cast<UINT>(IDS_READ_FILE_ERROR), static_cast<const char*>(ErrorText(errno)),
                       static_cast<const char*>(path));
        return EState::Failed;
    }
    char line[64] = {};
    if (!std::fgets(line, sizeof line, file))
        line[0] = '\0';
    std::fclose(file);
    version = static_cast<DWORD>(std::strtoul(line, nullptr, 10));
    return EState::Completed;
}

// ---- The unpack ----

CFerrydock::EState CFerrydock::UnPackUpLoad(const char* folder, RecordCallback callback, void* context, int panelType)
{
    CWatchSuspension cursor(nullptr);
    CString panelFolder;
    BuildFilePath(panelFolder, folder, nullptr);
    const CString uploadFolder = panelFolder + "/" + kUploadFolder;
    m_PanelInfo.SetPanelType(static_cast<EScreenType>(panelType));
    bool stop = false;
    DWORD version = 0;
    UINT status = KSDB_OK;
    bool failed = panelFolder.IsEmpty() || GetVersionFromFile(uploadFolder, version) != EState::Completed;
    if (!failed) {
        CKSPanelBasedRec::m_dwPanelVersion = version;
        CKSPanelBasedRec::m_Revision = static_cast<EPanelRev>(m_pPanel ? m_pPanel->m_HardwareRevision : eRevA);
        status = UnPackFiles(uploadFolder, stop, callback, context, panelType);
    }
    for (CPackedFile& file : m_UploadFiles)
        if (file.IsOpen())
            file.CloseFile();
    if (status != KSDB_OK) {
        if (status != kStatusReported)
            ReportProgress(status);
        failed = true;
    }
    if (!failed && !stop)
        return EState::Completed;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(PanelName()));
    return EState::Failed;
}

UINT CFerrydock::UnPackFiles(const CString& uploadFolder, bool& stop, RecordCallback callback, void* context,
                             int panelType)
{
    // In the order they are opened; the unpack order follows below.
    static const SUploadFile files[] = {
        {setPanel, SRecID::ePanel, IDS_OPEN_PANEL, false, IDS_UPDATE_PANEL, IDS_UPDATED_PANEL},
        {setScreenGroups, SRecID::eScreenGroup, IDS_OPEN_SCREEN_GROUPS, false, IDS_UPDATE_SCREEN_GROUPS,
         IDS_UPDATED_SCREEN_GROUPS},
        {setPoints, SRecID::ePoint, IDS_OPEN_POINTS, false, IDS_UPDATE_POINTS, IDS_UPDATED_POINTS},
        {setScreens, SRecID::eScreen, IDS_OPEN_SCREENS, false, IDS_UPDATE_SCREENS, IDS_UPDATED_SCREENS},
        {setScripts, SRecID::eScript, IDS_OPENED_SCRIPTS, true, IDS_UPDATE_SCRIPTS, IDS_UPDATED_SCRIPTS},
        {setTemplates, SRecID::eRecipeTemplate, IDS_OPENED_TEMPLATES, true, IDS_UPDATE_TEMPLATES,
         IDS_UPDATED_TEMPLATES},
        {setRecipes, SRecID::eRecipe, IDS_OPENED_RECIPES, true, IDS_UPDATE_RECIPES, IDS_UPDATED_RECIPES},
        {setImages, SRecID::eImage, IDS_OPENED_IMAGES, true, IDS_UPDATE_IMAGES, IDS_UPDATED_IMAGES},
    };
    long records = 0;
    for (const SUploadFile& file : files) {
        if ((file.type == SRecID::eScreenGroup && !WantsScreenGroups(panelType)) ||
            (file.reportAfterOpen && !WantsPanelMedia(panelType)))
            continue;
        CString name;
        name.Format("DB%04d.zdb", static_cast<int>(file.type));
        const CString path = uploadFolder + "/" + name;
        if (!file.reportAfterOpen)
            ReportProgress(mtInformation, file.openMessage, static_cast<const char*>(path));
        CPackedFile& packed = m_UploadFiles[file.set];
        const UINT opened = packed.Open(uploadFolder, name, CPackedFile::openWithIndex);
        if (IsMissingFile(opened) && ReportHalfFile(path)) {
            return kStatusReported;
        } else if (opened == KSDB_OK) {
            CString disagreement;
            if (!packed.IndexAgrees(disagreement)) {
                ReportDamagedFile(packed, disagreement);
                return kStatusReported;
            }
            if (file.reportAfterOpen)
                ReportProgress(mtInformation, file.openMessage, static_cast<const char*>(path));
            records += std::max<LONG>(packed.GetRecordCount(), 0);
        } else if (file.type == SRecID::eScreenGroup && IsMissingFile(opened)) {
            // A panel without screen groups was prepared without a group file.
            continue;
        } else if (file.type == SRecID::ePanel || file.type == SRecID::eScreenGroup) {
            return opened;
        } else if (file.type == SRecID::ePoint) {
            ReportProgress(mtWarning, static_cast<UINT>(IDS_NO_POINTS));
        } else if (file.type == SRecID::eScreen) {
            ReportProgress(mtWarning, static_cast<UINT>(IDS_NO_SCREENS));
        }
    }
    GrowProgressRange(records);

    // The preparation writes the model's whole count of system points whatever the
    // panel's software version, so that is what an upload leaves out.
    const DWORD systemPoints = static_cast<DWORD>(std::max(m_PanelInfo.m_nLimit4, 0));
    // Screens go before points, as the panel's own order has it.
    static const int unpackOrder[] = {0, 1, 3, 2, 4, 5, 6, 7};
    for (const int index : unpackOrder) {
        const SUploadFile& file = files[index];
        CPackedFile& packed = m_UploadFiles[file.set];
        if (!packed.IsOpen())
            continue;
        const std::unique_ptr<CKSRecord> record = RecordOfType(file.type);
        const DWORD skip = file.type == SRecID::ePoint ? systemPoints : 0;
        if (const UINT status = UnPack(uploadFolder, stop, callback, context, file.startMessage, file.doneMessage,
                                       record.get(), packed, skip))
            return status;
    }
    return KSDB_OK;
}

// A preparation never writes a packed file without its index or an index without
// its packed file, so a half pair is a damaged panel: records that cannot be read,
// or an index standing for records that are gone. The upload fails rather than
// stand for the panel without them.
bool CFerrydock::ReportHalfFile(const CString& packedPath)
{
    const CString packed = CPackedFile::ExistingPathFor(packedPath);
    const CString index = CPackedFile::ExistingPathFor(CPackedFile::IndexPathFor(packedPath));
    std::error_code ignored;
    const bool hasPacked = std::filesystem::is_regular_file(std::filesystem::path(packed.str()), ignored);
    const bool hasIndex = std::filesystem::exists(std::filesystem::path(index.str()), ignored);
    if (hasPacked == hasIndex)
        return false;
    const CString missing = hasPacked ? CPackedFile::IndexPathFor(packedPath) : packedPath;
    ReportProgress(mtError, static_cast<UINT>(IDS_UPLOAD_HALF_FILE), static_cast<const char*>(hasPacked ? packed : index),
                   static_cast<const char*>(missing.Mid(missing.ReverseFind('/') + 1)));
    return true;
}

void CFerrydock::ReportDamagedFile(const CPackedFile& file, const CString& reason)
{
    const CString index = file.GetIndexPath();
    ReportProgress(mtError, static_cast<UINT>(IDS_UPLOAD_DAMAGED_FILE), static_cast<const char*>(file.GetFilePath()),
                   static_cast<const char*>(index.Mid(index.ReverseFind('/') + 1)), static_cast<const char*>(reason));
}

UINT CFerrydock::UnPack(const char*, bool& stop, RecordCallback callback, void* context, UINT startMessage,
                        UINT doneMessage, CKSRecord* record, CPackedFile& file, DWORD skip)
{
    ReportProgress(mtInformation, startMessage);
    const UINT status = GenerateRecords(record, &file, stop, callback, context, skip);
    if (status == KSDB_OK)
        ReportProgress(mtInformation, doneMessage);
    return status;
}

// The system points at the head of the point file are the panel's own and are read
// but not handed on. A point on a device port is never one of them: a file from a
// project that holds fewer system points than the panel model ends the skipping at
// its first device point instead of losing the engineer's points.
UINT CFerrydock::GenerateRecords(CKSRecord* record, CPackedFile* file, bool& stop, RecordCallback callback,
                                 void* context, DWORD skip)
{
    auto* panelBased = dynamic_cast<CKSPanelBasedRec*>(record);
    auto* panel = dynamic_cast<CKSPanelRec*>(record);
    LONG counter = 0;
    for (;;) {
        if (panelBased)
            panelBased->m_PanelType = static_cast<int>(m_PanelInfo.m_eType);
        if (panel)
            panel->m_PanelType = static_cast<int>(m_PanelInfo.m_eType);
        const UINT status = file->GetNextRec(counter, record, &CFerrydock::HandleFileCrossRef, this);
        if (status == KSDB_NO_RECORD)
            return CheckAllRead(*file, counter);
        if (status != KSDB_OK)
            return status;
        if (skip != 0 && !IsOnDevicePort(record)) {
            --skip;
            stop = StepProgress() || stop;
            continue;
        }
        skip = 0;
        if (panel)
            panel->m_TagName = PanelName();
        if (panelBased)
            panelBased->m_PanelName = PanelName();
        if (callback)
            callback(record, context);
        stop = StepProgress() || stop;
    }
}

// A file cut at a frame's end reads as a shorter file: only its index tells that
// records are missing.
UINT CFerrydock::CheckAllRead(CPackedFile& file, LONG read)
{
    if (file.GetRecordCount() < 0)
        return KSDB_OK;  // read without an index: nothing to hold it against
    const LONG indexed = file.GetIndexedRecordCount();
    if (read == indexed)
        return KSDB_OK;
    CString disagreement;
    disagreement.Format("%ld of the %ld records of its index were read", static_cast<long>(read),
                        static_cast<long>(indexed));
    ReportDamagedFile(file, disagreement);
    return kStatusReported;
}

void CFerrydock::HandleFileCrossRef(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                                    void* context)
{
    if (auto* dock = static_cast<CFerrydock*>(context))
        dock->ResolveFileReference(record, caption, keys, id);
}

void CFerrydock::ResolveFileReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id)
{
    int set = setScreens;
    switch (id.m_Type) {
    case SRecID::ePoint: set = setPoints; break;
    case SRecID::ePanel: set = setPanel; break;
    case SRecID::eScreenGroup: set = setScreenGroups; break;
    case SRecID::eScript: set = setScripts; break;
    case SRecID::eRecipeTemplate: set = setTemplates; break;
    case SRecID::eRecipe: set = setRecipes; break;
    case SRecID::eImage: set = setImages; break;
    default: break;
    }
    const std::unique_ptr<CKSRecord> referenced = RecordOfType(id.m_Type);
    if (auto* panelBased = dynamic_cast<CKSPanelBasedRec*>(referenced.get()))
        panelBased->m_PanelType = static_cast<int>(m_PanelInfo.m_eType);
    CPackedFile& file = m_UploadFiles[set];
    const UINT status = file.IsOpen() ? file.ReadRec(id.m_Id, referenced.get(), nullptr, nullptr) : KSDB_NO_RECORD;
    if (status == KSDB_OK) {
        keys.AddTail(referenced->m_TagName);
        return;
    }
    if (status != KSDB_NO_RECORD) {
        ReportProgress(status);
        return;
    }
    if (caption)
        ReportProgress(mtWarning, static_cast<UINT>(IDS_UNKNOWN_UPLOAD_REFERENCE),
                       static_cast<const char*>(KindOfRecord(record)),
                       record ? static_cast<const char*>(record->m_TagName) : "",
                       static_cast<const char*>(KindOfType(id.m_Type)), caption);
}

// File transfers over the serial link: each file goes as a name frame, its content
// in frames of at most 251 bytes and an empty frame; an empty frame in place of a
// name ends the transfer. Uploads come back the same way, one frame per request.
#include "HostTransferPanel.h"
#include "BareName.h"

#include "HostTransferProtocol.h"
#include "TransferStrings.h"
#include "UploadBounds.h"
#include "afx/AfxStringTable.h"
#include "comms/ComBlock.h"
#include "larkpost/KSLog.h"
#include "toolmere/Conversions.h"
#include "toolmere/FileUtils.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// Moves files between disk and panel on top of the frame layer. A download sends its command, lets
// FindFiles expand a pattern, passes each file through SendFiles and SendFile, and ends with an
// empty frame and a terminate. An upload works the other way round: the reply to the command is
// already the first frame, and each acknowledge fetches the next into m_RxBuffer, where
// UploadDirectory picks it up. The callback is told of each file and can stop the transfer, which
// then goes through Cancel to abort the panel's side.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Content is read in large pieces and cut into frames, so a file is read once.
constexpr size_t kReadBuffer = 64 * 1024;

// Cuts at the last separator of either kind, so the panel gets a name without the host's folders.
CString NameOf(const CString& path)
{
    const std::string& text = path.str();
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? path : CString(text.substr(slash + 1));
}

CString WithPath(UINT textId, const CString& path)
{
    CString text;
    text.Format(FerrydockString(textId), static_cast<const char*>(path));
    return text;
}

// True when the caller asks to stop.
bool Tell(HostTransferCallback callback, void* user, eMessageType type, const CString& text)
{
    // Without a callback nobody can ask to stop, so the answer is false.
    return callback != nullptr && callback(type, text, 0, user);
}

}  // namespace

const CString& CHostTransferPanel::Extension(HostFileType type) const
{
    switch (type) {
    case HFT_SOFTWARE: return *m_pOwner->GetSoftwareExt();
    case HFT_DATABASE: return *m_pOwner->GetDatabaseExt();
    case HFT_DATABASE_INDEX: return *m_pOwner->GetDatabaseIndexExt();
    default: return *m_pOwner->GetProtocolExt();
    }
}

UINT CHostTransferPanel::CreateWildCard(HostFileType type, CString* path, CString& pattern)
{
    const CString suffix = CString(".") + Extension(type);
    const std::string& text = path->str();
    const std::string& end = suffix.str();
    const bool named = text.size() >= end.size() &&
                       AfxStrCmpNoCase(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
    pattern = named ? *path : *path + "/*" + suffix;
    return COMMS_NO_ERROR;
}

// The caller gets HT_CANCELLED whether or not the panel acknowledged the abort.
UINT CHostTransferPanel::Cancel()
{
    AbortOperation();
    return HT_CANCELLED;
}

// One file: its name, its content, the empty frame that ends it. A file that cannot
// be read to its end is a file error, never a shorter file on the panel.
UINT CHostTransferPanel::SendFile(const CString& path)
{
    // The file is opened before its name goes out, so a file that cannot be opened sends nothing
    // to the panel.
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return HT_FILE_ERROR;
    const CString name = NameOf(path);
    CByteArray frame;
    ConvertString(&name, &frame);
    UINT result = SendHostPacket(&frame, m_PanelId);
    std::unique_ptr<BYTE[]> buffer(new BYTE[kReadBuffer]);
    // A file of 600 bytes goes as its name, frames of 251, 251 and 98 bytes, and the empty frame.
    // A full buffer of 65536 bytes ends in a piece of 25 bytes with more to follow, so a short
    // frame does not mean the end of a file; only the empty one does.
    while (result == COMMS_NO_ERROR) {
        const size_t got = std::fread(buffer.get(), 1, kReadBuffer, file.get());
        // A short read can mean the end of the file or an error. This test tells them apart before
        // a cut-off piece is sent as if it were the rest.
        if (std::ferror(file.get()))
            return HT_FILE_ERROR;
        for (size_t at = 0; at < got && result == COMMS_NO_ERROR; at += HT_MAX_DATA) {
            const size_t piece = std::min<size_t>(HT_MAX_DATA, got - at);
            frame.SetSize(static_cast<INT_PTR>(piece));
            std::copy_n(buffer.get() + at, piece, frame.GetData());
            result = SendHostPacket(&frame, m_PanelId);
        }
        if (got < kReadBuffer)
            break;
    }
    if (result != COMMS_NO_ERROR)
        return result;
    frame.RemoveAll();
    return SendHostPacket(&frame, m_PanelId);
}

// Stops at the first file that fails or is cancelled; sent then holds the number of files that
// went out whole.
UINT CHostTransferPanel::SendFiles(const CStringArray& files, HostTransferCallback callback, void* user, int& sent)
{
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        const CString& path = files[i];
        if (Tell(callback, user, mtInformation, WithPath(IDS_DOWNLOADING_FILE, path)))
            return Cancel();
        const UINT result = SendFile(path);
        if (result != COMMS_NO_ERROR)
            return result;
        ++sent;
        if (Tell(callback, user, mtInformation, WithPath(IDS_DOWNLOADED_FILE, path)) ||
            Tell(callback, user, mtProgressStep, CString()))
            return Cancel();
    }
    return COMMS_NO_ERROR;
}

UINT CHostTransferPanel::DownloadFile(CString* path, int endMarker, HostTransferCallback callback, void* user)
{
    CAfxResourceScope resources(FerrydockModule());
    CStringArray files;
    if (path == nullptr || FindFiles(*path, files) == 0)
        return HT_FILE_ERROR;
    int sent = 0;
    const UINT result = SendFiles(files, callback, user, sent);
    if (result != COMMS_NO_ERROR)
        return result;
    if (sent == 0)
        return HT_FILE_ERROR;
    // The last file has already sent its own empty frame, so this one stands where the next name
    // would be and ends the transfer. A caller with more files to send passes 0.
    if (!endMarker)
        return COMMS_NO_ERROR;
    CByteArray empty;
    return SendHostPacket(&empty, m_PanelId);
}

UINT CHostTransferPanel::DownloadDirectory(HostFileType type, CString* folder, int endMarker,
                                           HostTransferCallback callback, void* user)
{
    if (folder == nullptr)
        return HT_FILE_ERROR;
    CString pattern;
    CreateWildCard(type, folder, pattern);
    return DownloadFile(&pattern, endMarker, callback, user);
}

UINT CHostTransferPanel::DownloadCommand(BYTE command) { return Exchange(command, m_PanelId, m_PanelId, TRUE); }

UINT CHostTransferPanel::DownloadSoftware(CString* folder, HostTransferCallback callback, void* user)
{
    UINT result = DownloadCommand(HT_CMD_DOWNLOAD_SOFTWARE);
    if (result == COMMS_NO_ERROR)
        result = DownloadDirectory(HFT_SOFTWARE, folder, TRUE, callback, user);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::DownloadProtocol(CString* folder, HostTransferCallback callback, void* user)
{
    UINT result = DownloadCommand(HT_CMD_DOWNLOAD_PROTOCOL);
    if (result == COMMS_NO_ERROR)
        result = DownloadDirectory(HFT_PROTOCOL, folder, TRUE, callback, user);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::DownloadProtocolFile(CString* path, HostTransferCallback callback, void* user)
{
    // A null path sends only the command for no file, without a terminate after it.
    if (path == nullptr)
        return DownloadCommand(HT_CMD_PROTOCOL_NO_FILE);
    UINT result = DownloadCommand(HT_CMD_DOWNLOAD_PROTOCOL);
    // A file of the set that is no protocol file (the version list, the panel-side
    // drivers) is named whole and goes as it is.
    CString pattern;
    std::error_code unseen;  // a name that cannot be looked at goes as a pattern, and is then not found
    if (std::filesystem::is_regular_file(path->str(), unseen))
        pattern = *path;
    else
        CreateWildCard(HFT_PROTOCOL, path, pattern);
    if (result == COMMS_NO_ERROR)
        result = DownloadFile(&pattern, TRUE, callback, user);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::DownloadDatabase(CString* folder, HostTransferCallback callback, void* user)
{
    UINT result = DownloadCommand(HT_CMD_DOWNLOAD_DATABASE);
    // The index files go without an end marker so that the database files follow in the same
    // transfer. If no index file is found, the error stops the database files as well.
    if (result == COMMS_NO_ERROR)
        result = DownloadDirectory(HFT_DATABASE_INDEX, folder, FALSE, callback, user);
    if (result == COMMS_NO_ERROR)
        result = DownloadDirectory(HFT_DATABASE, folder, TRUE, callback, user);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::DownloadDatabaseFile(CString*, HostTransferCallback, void*) { return COMMS_NO_ERROR; }

UINT CHostTransferPanel::UploadCommand(BYTE command, HostFileType type, CString* folder,
                                       HostTransferCallback callback, void* user)
{
    // No other exchange may come between this one and UploadDirectory, because the reply left in
    // m_RxBuffer is the first frame of the upload.
    UINT result = Exchange(command, m_PanelId, m_PanelId, TRUE);
    if (result == PROTOCOL_CHECKSUM_ERROR || result == PROTOCOL_INVALID_FORMAT)
        SendHostNak();
    if (result == COMMS_NO_ERROR)
        result = UploadDirectory(type, folder, callback, user);
    return result != COMMS_NO_ERROR ? result : TerminateHostLink();
}

UINT CHostTransferPanel::UploadSoftware(CString* folder, HostTransferCallback callback, void* user)
{
    return UploadCommand(HT_CMD_UPLOAD_SOFTWARE, HFT_SOFTWARE, folder, callback, user);
}

UINT CHostTransferPanel::UploadProtocol(CString* folder, HostTransferCallback callback, void* user)
{
    return UploadCommand(HT_CMD_UPLOAD_PROTOCOL, HFT_PROTOCOL, folder, callback, user);
}

UINT CHostTransferPanel::UploadDatabase(CString* folder, HostTransferCallback callback, void* user)
{
    return UploadCommand(HT_CMD_UPLOAD_DATABASE, HFT_DATABASE, folder, callback, user);
}

// The reply to the upload command is the first frame. Each frame is a name, a piece
// of the open file, or an empty frame that ends a file (or, after another empty
// frame, the whole upload).
UINT CHostTransferPanel::UploadDirectory(HostFileType, CString* folder, HostTransferCallback callback, void* user)
{
    CAfxResourceScope resources(FerrydockModule());
    // A file is open exactly while expectName is false. lastEmpty tells an empty frame that ends a
    // file from the one after it that ends the upload.
    bool expectName = true;
    bool lastEmpty = false;
    FilePtr file;
    CString target;
    CByteArray data;
    const SUploadBounds& bounds = UploadBounds();
    // One deadline covers the whole upload; it is looked at once per frame, not while a reply is
    // awaited.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.ms);
    size_t files = 0;
    size_t bytes = 0;
    for (;;) {
        GetPacketData(&data);
        bytes += static_cast<size_t>(data.GetSize());
        // Only name frames raise the file count, and bounds.files itself is still allowed. The
        // byte count includes the names. The test stands before the frame is used, so the frame
        // that passes a limit is not written.
        if ((!data.IsEmpty() && expectName && ++files > bounds.files) || bytes > bounds.bytes ||
            std::chrono::steady_clock::now() > deadline) {
            KSLogMessage(KS_LOG_ERROR, "CHostTransferPanel: the panel sent more than an upload may bring "
                                       "(%zu files, %zu bytes)", files, bytes);
            SendHostNak();
            return HT_FILE_ERROR;
        }
        if (!data.IsEmpty() && expectName) {
            const CString name = FormatString(&data);
            target = (folder != nullptr ? *folder : CString(".")) + "/" + name;
            if (Tell(callback, user, mtInformation, WithPath(IDS_UPLOADING_FILE, target)))
                return Cancel();
            // The name comes from the panel. One that is not bare is not opened, so file stays
            // null and the next test refuses the upload.
            if (IsBareName(name))
                file.reset(std::fopen(target, "wb"));
            if (!file) {
                SendHostNak();
                return HT_FILE_ERROR;
            }
            expectName = false;
            lastEmpty = false;
        } else if (!data.IsEmpty()) {
            // A file the disk does not take whole is a failed upload, not a shorter file.
            if (file && std::fwrite(data.GetData(), 1, static_cast<size_t>(data.GetSize()), file.get()) !=
                            static_cast<size_t>(data.GetSize())) {
                SendHostNak();
                return HT_FILE_ERROR;
            }
            lastEmpty = false;
        } else if (lastEmpty) {
            // This acknowledge goes out without waiting for a reply, as no frame follows. A panel
            // with no files also gets here, by sending two empty frames in a row.
            SendHostAck();
            return COMMS_NO_ERROR;
        } else {
            // Noted before release empties the pointer. fclose is called by hand because buffered
            // data may reach the disk only then, and its failure would go unseen in FileCloser;
            // release keeps the file from being closed twice.
            const bool hadFile = file != nullptr;
            const bool closed = !file || std::fclose(file.release()) == 0;
            if (!closed) {
                SendHostNak();
                return HT_FILE_ERROR;
            }
            lastEmpty = true;
            expectName = true;
            if (hadFile && (Tell(callback, user, mtInformation, WithPath(IDS_UPLOADED_FILE, target)) ||
                            Tell(callback, user, mtProgressStep, CString())))
                return Cancel();
        }
        // The acknowledge confirms this frame and asks for the next one, which replaces m_RxBuffer
        // and is read at the top of the loop.
        const UINT result = Exchange(HT_CMD_ACK, m_PanelId, m_PanelId, TRUE);
        if (result != COMMS_NO_ERROR) {
            SendHostNak();
            return result;
        }
    }
}

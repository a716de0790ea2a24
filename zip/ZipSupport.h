// Helpers behind CKSCompress: DOS time stamps, the rules for entry names, the
// error texts it shows, and the private scratch folder of the memory forms.
#pragma once

#include "afx/CString.h"
#include "afx/Types.h"

#include <ctime>
#include <string>

namespace kszip {

// Files are streamed through buffers of this size in both directions.
constexpr unsigned kChunkSize = 16384;

// The class library's standard texts the packer shows; %s stands for a path.
constexpr const char* kTextOutOfMemory = "Out of memory.";                     // 0xF023
constexpr const char* kTextOpenFailed = "The file could not be opened.";        // 0xF101
constexpr const char* kTextReadError = "An error occurred while reading %s.";  // 0xF125
constexpr const char* kTextWriteError = "An error occurred while writing %s."; // 0xF126

// Texts of the unpacker.
constexpr const char* kTextArchiveNotFound = "Compressed file not found";
constexpr const char* kTextGlobalInfo = "Error - unzGetGlobalInfo ";
constexpr const char* kTextFileInfo = "error -unzGetCurrentFileInfo";
constexpr const char* kTextAllocating = "Error allocating memory";
constexpr const char* kTextOpenEntry = "error unzOpenCurrentFile";
constexpr const char* kTextOpenWriteFile = "error opening write file";
constexpr const char* kTextWriteExtracted = "error in writing extracted file";
constexpr const char* kTextReadEntry = "error -unzReadCurrentFile";
constexpr const char* kTextCloseEntry = "error -unzCloseCurrentFile";
constexpr const char* kTextNextFile = "error - unzGoToNextFile\n";
constexpr const char* kTextUnsafeName = "Compressed file refused: the entry name \"%s\" points outside the target folder";
constexpr const char* kTextNoEntries = "Compressed data holds no file";
constexpr const char* kTextTooLarge = "Compressed data expands to more than 64 MiB";

// Texts of the name listing.
constexpr const char* kTextListFileInfo = "error with zipfile in unzGetCurrentFileInfo";
constexpr const char* kTextListNextFile = "error with zipfile in unzGoToNextFile";

CString FormatText(const char* format, const char* path);

// DOS date (high 16 bits) and time (low 16 bits) of a moment, in local time;
// moments outside 1980..2107 are clamped to the nearest DOS value.
DWORD ToDosDateTime(std::time_t t);
std::time_t FromDosDateTime(DWORD dosDateTime);
// The file's last-write time as a DOS value, 0 when the file cannot be found.
DWORD FileDosDateTime(const char* path);

// The text after the last "/" or "\".
CString EntryBaseName(const char* name);
// A folder entry ("dir/") carries no data; folders are dropped when unpacking.
bool IsFolderEntry(const char* name);
// True for names that would escape the target folder or have no usable file
// name: "", ".", "..", a rooted name, or any ".." part.
bool IsUnsafeEntryName(const char* name);
// An archive without entries: only the end-of-central-directory record (and its
// comment). minizip cannot open one, yet it is a valid archive.
bool IsEmptyZipFile(const char* path);
// The same for an archive held in memory.
bool IsEmptyZipBytes(const BYTE* data, size_t size);
// The name a source path is stored under: as given, without a leading "/",
// since ZIP names are relative.
CString StoredEntryName(const char* path);

// A fresh folder only this user can enter (0700), in the system's temporary
// folder; it is removed with everything in it when the object goes.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    // A path inside the folder for `name`.
    CString PathOf(const char* name) const;
    // A name from `pattern` (one %010u) and the millisecond tick count.
    static CString TickName(const char* pattern);
    // The system's temporary folder: $TMPDIR, else /tmp.
    static const char* Root();

private:
    std::string m_path;
};

// Writes the bytes to a new file; false on any error.
bool WriteWholeFile(const char* path, const void* data, size_t size);

}  // namespace kszip

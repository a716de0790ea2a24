// CKSCompress: packs files or a block of memory into a ZIP archive (deflate, level 9)
// and unpacks them again. Every operation returns 1 on success and 0 on failure.
#pragma once

#include "afx/CFile.h"
#include "afx/Collections.h"
#include "afx/Types.h"

class CKSCompress {
public:
    CKSCompress() = default;
    // The object holds no state: copies are free and independent.
    CKSCompress(const CKSCompress&) {}
    CKSCompress& operator=(const CKSCompress&) { return *this; }
    virtual ~CKSCompress();

    // Creates (or replaces) the archive with one entry per file, in list order,
    // each named with the path as given (a leading "/" is not stored).
    int PackFile(CStringList* files, const char* zipPath);
    int PackFile(const char* file, const char* zipPath);

    // Extracts every entry into `folder` under its base name; creates the folder
    // (one level) when it is missing. An archive whose names try to climb out of
    // the folder is refused before anything is written.
    int UnPackFile(const char* zipPath, const char* folder);

    // Appends the base name of every entry (text after the last "/" or "\").
    int GetFilesFromZip(const char* zipPath, CStringList* names);

    // The memory forms. The buffer attached to `out` (growth step 0) is the
    // caller's: detach it from the memory file and free() it.
    // UnPackData gives the first file entry only, inflated in memory; an entry
    // larger than kMaxUnpackedData is refused (a small block must not claim a
    // huge share of memory).
    static constexpr DWORD kMaxUnpackedData = 64u << 20;
    int PackData(void* data, DWORD size, CMemFile* out);
    int UnPackData(void* data, DWORD size, CMemFile* out);
};

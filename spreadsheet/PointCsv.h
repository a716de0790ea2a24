// The CSV point file: its header line, the writing of a sheet's points and the
// strict reading of a file into point records, all lines checked before any is used.
#pragma once

#include "afx/afx.h"

#include <functional>
#include <memory>
#include <vector>

class CDaoDatabase;
class CKSPointRec;

extern const char kPointCsvHeader[];

// Longest line (a quoted line break included) the reader accepts. A point line of the
// record limits stays far below it; anything longer is not a point file.
constexpr size_t kPointCsvMaxLine = 64 * 1024;

// What the reader needs to know of the sheet the points go to.
struct SPointCsvTarget {
    // Empty in the global view; otherwise they replace every line's panel and device.
    CString panel;
    CString device;
    // The sheet's panel type; in the global view the type of a line's own panel.
    std::function<LONG(const CString& panel)> panelType;
    // The checks of a read point against the project (its panel, its device, the keys
    // stored already); FALSE with the reason, which names the field.
    std::function<bool(const CKSPointRec& point, CString& reason)> check;
};

// Writes the header and one line per point, each ended by CR LF. FALSE with the file's
// error in `error` when the file cannot be created or written.
BOOL WritePointCsv(const char* path, const std::vector<const CKSPointRec*>& points, CString& error);

// Writes the header and one line per stored point that `where` selects, in `order`,
// reading one record at a time (the points are never all in memory). Each point is
// fitted to its panel's type (panelType) as the sheet's load fits it. FALSE with the
// database's or the file's error; `written` counts the point lines, `progress` is
// called after every 100th.
BOOL WriteStoredPointCsv(CDaoDatabase* db, const char* where, const char* order,
                         const std::function<LONG(const CString& panel)>& panelType, const char* path, long& written,
                         CString& error, const std::function<void(long written)>& progress = {});

// How far a read has come: the bytes of the file read so far and the file's size
// when it was opened (a bar needs no count of the lines, which would mean reading
// the file once more before a line is checked).
using PointCsvProgress = std::function<void(unsigned long long done, unsigned long long size)>;

// A point file held open between passes over it: the first checks every line before
// any point is used, a later one reads the same points again (never all of them in
// memory at once) and can tell whether the file changed meanwhile.
class CPointCsvFile {
public:
    CPointCsvFile();
    ~CPointCsvFile();
    CPointCsvFile(const CPointCsvFile&) = delete;
    CPointCsvFile& operator=(const CPointCsvFile&) = delete;

    // Opens a regular file; FALSE with the reason for anything else.
    BOOL Open(const char* path, CString& error);
    // Each point read, which the taker may keep (moving it out) or refuse by giving
    // a reason, which names the field.
    using Take = std::function<void(std::unique_ptr<CKSPointRec>& point, CString& reason)>;
    // What each point handed to the taker holds: every field, or only its keys (tag,
    // panel and device), for a reading that checks the file before any point is
    // used. Every field of every line is checked either way.
    enum class EFields { eAll, eKeys };
    // Reads every point line from the file's start, one line in memory at a time.
    // FALSE when the file cannot be read or a line is not a valid point line, is
    // longer than kPointCsvMaxLine, is refused by the taker or (with checkKeys)
    // repeats the key (panel and tag, without regard to case) of an earlier line;
    // `error` then names the line. Lines end with LF, CR LF or CR. Texts are the
    // code page's bytes, or UTF-8 where the file starts with a UTF-8 byte order mark
    // or its first line with bytes above ASCII is UTF-8: they are converted, and a
    // character the code page does not hold is refused with its line and field.
    BOOL ReadPoints(const SPointCsvTarget& target, bool checkKeys, const Take& take, CString& error,
                    const PointCsvProgress& progress = {}, EFields fields = EFields::eAll);
    // Whether the file's size and time are still those it had when it was opened.
    bool Unchanged() const;
    const CString& Path() const { return m_path; }

private:
    struct SState;
    std::unique_ptr<SState> m_state;
    CString m_path;
};

// Every point of a regular file read and checked by CPointCsvFile::ReadPoints (keys
// checked); FALSE, with nothing in `points`, when the file is refused.
BOOL ReadPointCsv(const char* path, const SPointCsvTarget& target, std::vector<std::unique_ptr<CKSPointRec>>& points,
                  CString& error, const PointCsvProgress& progress = {});

// One point line (without its line end) into a point; FALSE with the reason.
BOOL ParsePointLine(const CString& line, const SPointCsvTarget& target, CKSPointRec& point, CString& error);

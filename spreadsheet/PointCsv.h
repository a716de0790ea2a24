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

// Reads every point line of a regular file, one line in memory at a time. FALSE, with
// nothing in `points`, when the file cannot be read, is no regular file, or any line
// is not a valid point line, is longer than kPointCsvMaxLine or repeats the key
// (panel and tag, without regard to case) of an earlier line; `error` then names the
// line. Lines end with LF, CR LF or CR.
// `lineRead` is called with the line number and the count of lines after each line.
BOOL ReadPointCsv(const char* path, const SPointCsvTarget& target, std::vector<std::unique_ptr<CKSPointRec>>& points,
                  CString& error, const std::function<void(int line, int lines)>& lineRead = {});

// One point line (without its line end) into a point; FALSE with the reason.
BOOL ParsePointLine(const CString& line, const SPointCsvTarget& target, CKSPointRec& point, CString& error);

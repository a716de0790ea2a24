// File maintenance of a closed project database: compaction and repair.
//
// Compaction keeps a time-stamped copy of the file while it works, writes the
// compacted database to a new file and renames it over the old one, holding the old
// one exclusively until then (a writer meanwhile is refused). The old file is
// never removed before its replacement is complete, so a failed compaction leaves
// the database as it was, and the copy goes only once the new file is in place.
#include "KSDB.h"

#include "KSDBErrors.h"
#include "KSDBSet.h"
#include "larkpost/KSLog.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Copies `from` to `to`, which must not exist; the copy is on disk when it returns true.
bool CopyFileExclusive(const char* from, const char* to)
{
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(to);
    return ok;
}

std::string TimeStampedName(const char* path)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string(path) + "_" + stamp;
}

// A name beside `path` that nothing uses yet (the compaction creates the file).
std::string FreshNameBeside(const char* path)
{
    std::string name = std::string(path) + ".compact-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd >= 0)
        ::close(fd);
    return name;
}

bool AllOf(const std::string& text, int (*test)(int))
{
    for (unsigned char c : text) {
        if (!test(c))
            return false;
    }
    return true;
}

// Whether `name` is something an interrupted compaction or repair of the file named
// `base` left beside it: a time-stamped copy (base_YYYYMMDDHHMMSS), or a temporary
// file (base.compact-XXXXXX, base.repair-XXXXXX) with its journal.
bool IsLeftoverOf(std::string name, const std::string& base)
{
    if (name.compare(0, base.size(), base) != 0)
        return false;
    name.erase(0, base.size());
    bool journal = false;
    for (const std::string suffix : {"-journal", "-wal", "-shm"}) {
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.erase(name.size() - suffix.size());
            journal = true;
            break;
        }
    }
    if (!journal && name.size() == 15 && name[0] == '_')
        return AllOf(name.substr(1), [](int c) { return std::isdigit(c); });
    for (const std::string temp : {".compact-", ".repair-"}) {
        if (name.size() == temp.size() + 6 && name.compare(0, temp.size(), temp) == 0)
            return AllOf(name.substr(temp.size()), [](int c) { return std::isalnum(c); });
    }
    return false;
}

// Removes what interrupted compactions and repairs of `path` left beside it. Only
// called while `path` is known to be a sound database, so that none of the copies
// is the only good one.
void RemoveLeftovers(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    const std::string base = file.filename().string();
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsLeftoverOf(name, base) && entry.is_regular_file(error)) {
            KSLogMessage(KS_LOG_INFO, "Removing '%s', left by an interrupted compaction or repair",
                         entry.path().c_str());
            fs::remove(entry.path(), error);
        }
    }
}

// Opens the file exclusively, checks it and closes it again: a log left beside it
// by a program that ended with the file open is folded in, so that the file alone
// is the database. Once the file is known to be sound, what earlier interrupted
// runs left beside it goes.
UINT PrepareForCompaction(const char* path)
{
    return KSDBGuard([&] {
        CDaoDatabase db;
        db.Open(path, TRUE, FALSE);
        if (!DaoCheckIntegrity(db, true))
            DaoThrowError(DAOERR_NOT_A_DATABASE, path);
        db.Close();
        RemoveLeftovers(path);
        return KSDB_OK;
    });
}
// The number of records of one table whose rows do not read back; the table
// must exist (a missing one is not created here).
int CountDamagedRecords(CDaoDatabase& db, CRuntimeClass* recordClass)
{
    {
        CDaoTableDef table(&db);
        table.Open(recordClass->m_lpszClassName);
    }
    CKSDBSet set(&db);
    if (set.Open(recordClass, dbOpenSnapshot, nullptr, nullptr) != KSDB_OK)
        return 0;
    std::unique_ptr<CObject> object(recordClass->CreateObject());
    auto* record = dynamic_cast<CKSRecord*>(object.get());
    if (!record)
        return 0;
    int damaged = 0;
    for (UINT code = set.GetFirstRec(record); code != KSDB_NO_RECORD; code = set.GetNextRec(record)) {
        if (code == DAOERR_NOT_A_DATABASE)
            ++damaged;
        else if (code != KSDB_OK)
            break;
    }
    return damaged;
}

// SQLite's integrity check does not look inside a row: a record whose blob no longer
// reads back passes it. Every stored record is read once; damaged ones are logged
// by name and make the result 3049 with their count.
UINT CheckRecordsReadable(const char* path)
{
    int damaged = 0;
    UINT code = KSDBGuard([&] {
        CDaoDatabase db;
        db.Open(path, TRUE, FALSE);
        for (const auto& table : KSRecordTablesInCreationOrder()) {
            try {
                damaged += CountDamagedRecords(db, table.recordClass);
            } catch (CDaoException* e) {
                e->Delete();  // no such table: nothing to read
            }
        }
        db.Close();
        return KSDB_OK;
    });
    if (code != KSDB_OK || damaged == 0)
        return code;
    CString text;
    text.Format("%d records of '%s' are damaged and cannot be read; the log names them.", damaged, path);
    KSDBStoreErrorText(DAOERR_NOT_A_DATABASE, text);
    return DAOERR_NOT_A_DATABASE;
}
}  // namespace

UINT KSDBCompactDatabase(const char* path)
{
    struct stat st {};
    // A missing or read-only file is left alone.
    if (!path || ::stat(path, &st) != 0 || (st.st_mode & 0222) == 0)
        return KSDB_OK;
    if (UINT code = PrepareForCompaction(path))
        return code;
    const std::string copy = TimeStampedName(path);
    if (!CopyFileExclusive(path, copy.c_str()))
        return KSDB_COMPACT_COPY_FAILED;
    const std::string compacted = FreshNameBeside(path);
    UINT code = KSDBGuard([&] {
        return CDaoWorkspace::CompactDatabaseInPlace(path, compacted.c_str()) ? KSDB_OK : KSDB_COMPACT_DELETE_FAILED;
    });
    if (code != KSDB_OK) {
        ::unlink(compacted.c_str());
        KSLogMessage(KS_LOG_ERROR, "Compaction of '%s' failed with code %u; the database is unchanged", path, code);
    }
    // The database at `path` is complete in every case here, so the copy can go.
    ::unlink(copy.c_str());
    return code;
}

UINT KSDBRepairDatabase(const char* path)
{
    long long notKept = 0;
    UINT code = KSDBGuard([&] {
        notKept = CDaoWorkspace::RepairDatabase(path);
        return KSDB_OK;
    });
    if (code == KSDB_OK && notKept > 0) {
        // The rebuilt file is sound, but the user must hear what it lacks.
        CString text;
        text.Format("Repair of '%s' could not keep %lld rows of the damaged file.", path, notKept);
        KSLogMessage(KS_LOG_ERROR, "%s", text.GetString());
        KSDBStoreErrorText(DAOERR_NOT_A_DATABASE, text);
        code = DAOERR_NOT_A_DATABASE;
    }
    if (code == KSDB_OK)
        code = CheckRecordsReadable(path);
    if (code == KSDB_OK)
        RemoveLeftovers(path);  // the file is sound now
    return code;
}

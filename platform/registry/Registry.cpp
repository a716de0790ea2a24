// The two registry roots as REGEDIT4 files: parsing, writing, locking and the
// per-process cache that reloads a file when another process has replaced it.
#include "Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

struct HKEY__ {
    const char* name;
};

namespace {
HKEY__ g_localMachine{"HKEY_LOCAL_MACHINE"};
HKEY__ g_currentUser{"HKEY_CURRENT_USER"};
}  // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_localMachine;
const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace Registry {

const char* const kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

namespace {

// ---- names ------------------------------------------------------------------

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const CString& a, const char* b) { return a.CompareNoCase(b ? b : "") == 0; }

// Orders key paths without regard to case, with "\" below every other character so
// that a key's subkeys follow it directly and siblings sort by name alone.
struct PathLess {
    bool operator()(const CString& a, const CString& b) const
    {
        const std::string& x = a.str();
        const std::string& y = b.str();
        size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            unsigned char cx = x[i] == '\\' ? 1 : static_cast<unsigned char>(Fold(x[i]));
            unsigned char cy = y[i] == '\\' ? 1 : static_cast<unsigned char>(Fold(y[i]));
            if (cx != cy)
                return cx < cy;
        }
        return x.size() < y.size();
    }
};

bool HasControl(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return true;
    return false;
}

// A key path with single "\" separators and no leading or trailing one; false for
// names holding control characters, which no line of the file could carry.
bool NormalizeKey(const char* key, CString& out)
{
    out.Empty();
    if (!key)
        return true;
    if (HasControl(key))
        return false;
    std::string path;
    std::string part;
    for (const char* p = key;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty())
                path += (path.empty() ? "" : "\\") + part;
            part.clear();
            if (*p == '\0')
                break;
            continue;
        }
        part += *p;
    }
    out = CString(path);
    return true;
}

CString ParentOf(const CString& path)
{
    int cut = path.ReverseFind('\\');
    return cut < 0 ? CString() : path.Left(cut);
}

// ---- the file model -----------------------------------------------------------

struct Entry {
    ValueInfo value;
    bool verbatim = false;  // a line kept as it stood (comments, unknown lines)
};
using Entries = std::vector<Entry>;
using Hive = std::map<CString, Entries, PathLess>;

// Lines of the file that hold nothing of this root: comments above the first
// section, sections of the other root and removal sections ("[-...]"). A write
// puts them back as they stood, the top lines first and the sections last.
struct Kept {
    std::vector<std::string> top;
    std::vector<std::vector<std::string>> sections;
};

std::string FoldedName(const CString& name)
{
    std::string folded = name.str();
    for (char& c : folded)
        c = Fold(c);
    return folded;
}

Entry* FindValue(Entries& entries, const char* name)
{
    for (Entry& e : entries)
        if (!e.verbatim && SameName(e.value.name, name))
            return &e;
    return nullptr;
}
const Entry* FindValue(const Entries& entries, const char* name)
{
    return FindValue(const_cast<Entries&>(entries), name);
}

// Adds the key and every missing parent, keeping the case of keys that exist.
// Every key of a hive has all its parents, so the walk up stops at the first one
// found: a file read in order costs one look-up per section.
Entries& EnsureKey(Hive& hive, const CString& path)
{
    if (auto it = hive.find(path); it != hive.end())
        return it->second;
    std::vector<CString> missing{path};
    for (CString parent = ParentOf(path); !parent.IsEmpty() && hive.find(parent) == hive.end();
         parent = ParentOf(parent))
        missing.push_back(parent);
    for (auto it = missing.rbegin(); std::next(it) != missing.rend(); ++it)
        hive.emplace(*it, Entries());
    return hive[path];
}

// Whether a key path keeps the bounds on its depth, its names and its length;
// otherwise `beyond` says which it passes. The path may be as a file writes it
// (separators doubled or at its ends count as one or none): it is measured in one
// scan, so that a section far beyond the bounds costs no copy of its name.
bool WithinBounds(std::string_view raw, std::string& beyond)
{
    size_t depth = 0, length = 0, name = 0, longest = 0;
    for (const char c : raw) {
        if (c == '\\') {
            name = 0;
            continue;
        }
        if (name++ == 0) {
            ++depth;
            length += depth > 1;  // the separator before it
        }
        ++length;
        longest = std::max(longest, name);
    }
    CString note;
    if (depth > kMaxKeyDepth)
        note.Format("lies %zu levels deep, more than the %zu a key may", depth, kMaxKeyDepth);
    else if (length > kMaxKeyPathLength)
        note.Format("is %zu characters long, more than the %zu a key's path may", length, kMaxKeyPathLength);
    else if (longest > kMaxKeyNameLength)
        note.Format("has a name of %zu characters, more than the %zu a key's name may", longest, kMaxKeyNameLength);
    beyond = note.str();
    return beyond.empty();
}

// A key's name for a log line, shortened when it is too long to read.
std::string ShownKey(const char* rootName, const CString& path)
{
    constexpr size_t kShown = 200;
    std::string name = std::string(rootName) + "\\" + path.str();
    if (name.size() > kShown)
        name = name.substr(0, kShown) + "...";
    return name;
}

std::function<void(const char*)>& LogSinkSlot()
{
    static auto* s_sink = new std::function<void(const char*)>;
    return *s_sink;
}

std::mutex& LogSinkMutex()
{
    static auto* s_mutex = new std::mutex;
    return *s_mutex;
}

// Written once the file's lock is given up: whoever logs may read settings too.
void LogLines(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    std::function<void(const char*)> sink;
    {
        std::lock_guard<std::mutex> guard(LogSinkMutex());
        sink = LogSinkSlot();
    }
    for (const std::string& line : lines) {
        if (sink) {
            sink(line.c_str());
        } else {
            const std::string text = "registry: " + line + "\n";
            (void)!::write(STDERR_FILENO, text.data(), text.size());
        }
    }
}

std::string Quote(const CString& text)
{
    std::string out = "\"";
    for (char c : text.str()) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Reads a quoted text from `p`; false when the closing quote is missing.
bool Unquote(const char*& p, CString& out)
{
    if (*p != '"')
        return false;
    std::string text;
    for (++p; *p; ++p) {
        if (*p == '"') {
            ++p;
            out = CString(text);
            return true;
        }
        if (*p == '\\' && (p[1] == '\\' || p[1] == '"'))
            ++p;
        text += *p;
    }
    return false;
}

bool NeedsHexForm(const CString& text)
{
    for (char c : text.str())
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return true;
    return false;
}

std::string ValueLine(const ValueInfo& v)
{
    std::string line = v.name.IsEmpty() ? std::string("@") : Quote(v.name);
    line += '=';
    if (v.kind == ValueKind::Dword) {
        CString hex;
        hex.Format("dword:%08x", static_cast<unsigned>(v.number));
        return line + hex.str();
    }
    if (v.kind == ValueKind::Other)
        return line + v.text.str();
    if (!NeedsHexForm(v.text))
        return line + Quote(v.text);
    line += "hex(1):";
    CString hex;
    for (char c : v.text.str()) {
        hex.Format("%02x,", static_cast<unsigned char>(c));
        line += hex.str();
    }
    return line + "00";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Fold(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

bool ParseDword(const char* p, DWORD& out)
{
    DWORD v = 0;
    int digits = 0;
    for (; HexDigit(*p) >= 0; ++p, ++digits)
        v = (v << 4) | static_cast<DWORD>(HexDigit(*p));
    out = v;
    return digits >= 1 && digits <= 8 && *p == '\0';
}

// hex(1): the bytes of a text, ending in a 00 that is not part of it.
bool ParseHexText(const char* p, CString& out)
{
    std::string bytes;
    while (*p) {
        while (*p == ' ' || *p == '\\' || *p == '\n' || *p == '\r' || *p == ',')
            ++p;
        if (!*p)
            break;
        int hi = HexDigit(p[0]);
        int lo = HexDigit(p[1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
        p += 2;
    }
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    out = CString(bytes);
    return true;
}

// One `"name"=data` or `@=data` line; false when the line is not of that form.
bool ParseValueLine(const std::string& line, ValueInfo& v)
{
    const char* p = line.c_str();
    if (*p == '@') {
        v.name.Empty();
        ++p;
    } else if (!Unquote(p, v.name)) {
        return false;
    }
    if (*p++ != '=')
        return false;
    if (*p == '"') {
        v.kind = ValueKind::String;
        return Unquote(p, v.text) && *p == '\0';
    }
    if (std::strncmp(p, "dword:", 6) == 0 && ParseDword(p + 6, v.number)) {
        v.kind = ValueKind::Dword;
        return true;
    }
    if (std::strncmp(p, "hex(1):", 7) == 0 && ParseHexText(p + 7, v.text)) {
        v.kind = ValueKind::String;
        return true;
    }
    v.kind = ValueKind::Other;
    v.text = CString(p);
    return true;
}

// Parsing is linear in the file: each line is looked at once, a value finds an
// earlier one of its name through an index of the key's names, and no key is
// deeper than kMaxKeyDepth, so that no section can cost more than a bounded
// number of look-ups. A deeper section is left out of the hive and kept as it
// stands, with its values, for the next write; `leftOut` gets one line per such key.
Hive Parse(const std::string& text, const char* rootName, Kept* kept = nullptr,
           std::vector<std::string>* leftOut = nullptr)
{
    Hive hive;
    Kept ignored;
    Kept& other = kept ? *kept : ignored;
    bool inSection = false;
    Entries* current = nullptr;
    std::unordered_map<const Entries*, std::unordered_map<std::string, size_t>> names;
    const std::string rootPrefix = std::string(rootName) + "\\";
    size_t pos = 0;
    auto nextLine = [&](std::string& line) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        line.assign(text, pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    };
    std::string line;
    std::string more;
    while (pos < text.size()) {
        nextLine(line);
        // Long hex data goes on over lines that end in "\"; no other line continues.
        if (!line.empty() && line[0] != ';' && line.find("=hex") != std::string::npos) {
            while (!line.empty() && line.back() == '\\' && pos < text.size()) {
                nextLine(more);
                line += '\n';
                line += more;
            }
        }
        if (line.empty() || (!current && line == "REGEDIT4"))
            continue;
        if (line[0] == '[') {
            inSection = true;
            current = nullptr;
            size_t close = line.rfind(']');
            std::string section = line.substr(1, close == std::string::npos || close < 1 ? 0 : close - 1);
            // Sections of another root, and removal directives ("[-...]"), hold nothing of ours.
            if (AfxStrCmpNoCase(section.c_str(), rootName) == 0) {
                current = &hive[CString()];
            } else if (section.size() > rootPrefix.size() &&
                       AfxStrCmpNoCase(section.substr(0, rootPrefix.size()).c_str(), rootPrefix.c_str()) == 0) {
                const std::string_view raw = std::string_view(section).substr(rootPrefix.size());
                std::string beyond;
                CString path;
                if (!WithinBounds(raw, beyond)) {
                    if (leftOut) {
                        const CString shown(std::string(raw.substr(0, 256)));
                        leftOut->push_back("the key '" + ShownKey(rootName, shown) + "' " + beyond + "; it is left out");
                    }
                } else if (NormalizeKey(section.c_str() + rootPrefix.size(), path)) {
                    current = &EnsureKey(hive, path);
                }
            }
            // Only a write puts the other lines back: a read need not keep them.
            if (!current && kept)
                other.sections.push_back({line});
            continue;
        }
        if (!current) {
            if (kept)
                (inSection ? other.sections.back() : other.top).push_back(line);
            continue;
        }
        Entry entry;
        if (!ParseValueLine(line, entry.value)) {
            entry.verbatim = true;
            entry.value.text = CString(line);
            current->push_back(std::move(entry));
            continue;
        }
        auto& known = names[current];
        if (known.empty() && !current->empty()) {
            // A key met before in this file: index the values it already holds.
            for (size_t i = 0; i < current->size(); ++i)
                if (!(*current)[i].verbatim)
                    known.emplace(FoldedName((*current)[i].value.name), i);
        }
        auto [slot, added] = known.emplace(FoldedName(entry.value.name), current->size());
        if (!added) {
            (*current)[slot->second].value = entry.value;
            continue;
        }
        current->push_back(std::move(entry));
    }
    return hive;
}

std::string Serialize(const Hive& hive, const char* rootName, const Kept& kept)
{
    std::string out = "REGEDIT4\n\n";
    for (const std::string& line : kept.top)
        out += line + "\n";
    if (!kept.top.empty())
        out += "\n";
    for (const auto& [path, entries] : hive) {
        if (path.IsEmpty() && entries.empty())
            continue;
        out += '[';
        out += rootName;
        if (!path.IsEmpty())
            out += '\\';
        out += path.str();
        out += "]\n";
        for (const Entry& e : entries)
            out += (e.verbatim ? e.value.text.str() : ValueLine(e.value)) + "\n";
        out += "\n";
    }
    for (const auto& section : kept.sections) {
        for (const std::string& line : section)
            out += line + "\n";
        out += "\n";
    }
    return out;
}

// ---- files ----------------------------------------------------------------------

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool MakeFolders(const std::string& folder)
{
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        size_t next = folder.find('/', pos + 1);
        path = folder.substr(0, next);
        pos = next;
        if (path.empty())
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes refuse a folder that other users may change: they could swap the
// files under the writer or plant links for it to follow.
bool PrivateFolder(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (st.st_mode & S_IWOTH)
        return false;
    return st.st_uid == ::geteuid() || st.st_uid == 0 || !(st.st_mode & S_IWGRP);
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT;  // a missing file is an empty root
    // Room for the whole file at once: growing by copies touched every page again.
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && info.st_size > 0)
        text.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};

    static FileStamp Of(const std::string& path)
    {
        FileStamp s;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        return s;
    }
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

enum class Change { None, Made, Refused };

// One root's file and this process's parsed copy of it.
class HiveFile {
public:
    HiveFile(std::string folder, std::string path, const char* rootName)
        : m_folder(std::move(folder)), m_path(std::move(path)), m_rootName(rootName) {}

    template <class Fn>
    bool Read(Fn fn)
    {
        std::vector<std::string> leftOut;
        bool result = false;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            FileStamp stamp = FileStamp::Of(m_path);
            if (!m_loaded || !(stamp == m_stamp)) {
                std::string text;
                if (!ReadWholeFile(m_path, text))
                    return false;
                m_hive = Parse(text, m_rootName, nullptr, &leftOut);
                m_stamp = stamp;
                m_loaded = true;
            }
            result = fn(static_cast<const Hive&>(m_hive));
        }
        LogLines(leftOut);
        return result;
    }

    // fn changes a fresh copy of the file's contents; the result is written only
    // when fn made a change. Writers of every process queue on the lock file.
    template <class Fn>
    bool Write(Fn fn)
    {
        std::vector<std::string> leftOut;
        const bool written = WriteLocked(fn, leftOut);
        LogLines(leftOut);
        return written;
    }

private:
    template <class Fn>
    bool WriteLocked(Fn fn, std::vector<std::string>& leftOut)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!MakeFolders(m_folder) || !PrivateFolder(m_folder))
            return false;
        UniqueFd lock(::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock.valid())
            return false;
        while (::flock(lock.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                return false;
        std::string text;
        if (!ReadWholeFile(m_path, text))
            return false;
        Kept kept;
        Hive hive = Parse(text, m_rootName, &kept, &leftOut);
        Change change = fn(hive);
        if (change == Change::Refused)
            return false;
        if (change == Change::Made && !Replace(Serialize(hive, m_rootName, kept)))
            return false;
        m_hive = std::move(hive);
        m_stamp = FileStamp::Of(m_path);
        m_loaded = true;
        return true;
    }

    bool Replace(const std::string& text)
    {
        struct stat st {};
        mode_t mode = ::stat(m_path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        // A fresh name that no one else can have planted (mkostemp opens with
        // O_EXCL), given the old file's mode before any byte goes in.
        std::string temp = m_path + ".XXXXXX";
        {
            UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
            if (!fd.valid())
                return false;
            if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) {
                ::unlink(temp.c_str());
                return false;
            }
        }
        if (::rename(temp.c_str(), m_path.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
        UniqueFd dir(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid())
            ::fsync(dir.get());
        return true;
    }

    std::mutex m_mutex;
    std::string m_folder;
    std::string m_path;
    const char* m_rootName;
    Hive m_hive;
    FileStamp m_stamp;
    bool m_loaded = false;
};

// The process's copy of each file, by path (tests move the folder between cases).
HiveFile* HiveFor(HKEY root)
{
    const char* rootName = RootName(root);
    if (!rootName)
        return nullptr;
    // Never destroyed: threads of other libraries (the log sender among them) may
    // still read settings while the process runs its exit handlers.
    static auto* s_mutex = new std::mutex;
    static auto* s_files = new std::map<std::string, std::unique_ptr<HiveFile>>;
    std::string path = FilePath(root).str();
    std::lock_guard<std::mutex> guard(*s_mutex);
    auto& slot = (*s_files)[path];
    if (!slot)
        slot = std::make_unique<HiveFile>(Folder().str(), path, rootName);
    return slot.get();
}

// Runs fn(hive, path) on the root's contents; false for anything but the two roots
// and for key names that no file line can hold.
template <class Fn>
bool ReadHive(HKEY root, const char* key, Fn fn)
{
    HiveFile* file = HiveFor(root);
    CString path;
    if (!file || !NormalizeKey(key, path))
        return false;
    return file->Read([&](const Hive& hive) { return fn(hive, path); });
}

// The same for a change: fn(hive, path) changes a fresh copy and says what it did.
template <class Fn>
bool WriteHive(HKEY root, const char* key, Fn fn)
{
    HiveFile* file = HiveFor(root);
    CString path;
    std::string beyond;
    if (!file || !NormalizeKey(key, path) || !WithinBounds(path.str(), beyond))
        return false;
    return file->Write([&](Hive& hive) { return fn(hive, path); });
}

// Runs fn on the entries of one existing key.
template <class Fn>
bool ReadKey(HKEY root, const char* key, Fn fn)
{
    return ReadHive(root, key, [&](const Hive& hive, const CString& path) {
        auto it = hive.find(path);
        if (it == hive.end())
            return path.IsEmpty() ? fn(Entries()) : false;
        return fn(it->second);
    });
}

std::mutex& ObserverMutex()
{
    static auto* s_mutex = new std::mutex;
    return *s_mutex;
}

WriteObserver& Observer()
{
    static auto* s_observer = new WriteObserver;
    return *s_observer;
}

bool WriteValue(HKEY root, const char* key, const char* value, const ValueInfo& info);

bool SetValue(HKEY root, const char* key, const char* value, const ValueInfo& info)
{
    const bool written = WriteValue(root, key, value, info);
    std::lock_guard<std::mutex> guard(ObserverMutex());
    if (Observer())
        Observer()(root, CString(key ? key : ""), CString(value ? value : ""), info, written);
    return written;
}

// Puts one value into a key's entries; a value that is already as given is no change.
Change PutValue(Entries& entries, const char* value, const ValueInfo& info)
{
    Entry* existing = FindValue(entries, value);
    if (!existing) {
        entries.push_back(Entry{info, false});
        entries.back().value.name = value ? value : "";
        return Change::Made;
    }
    ValueInfo& v = existing->value;
    if (v.kind == info.kind && v.text == info.text && v.number == info.number)
        return Change::None;
    v.kind = info.kind;
    v.text = info.text;
    v.number = info.number;
    return Change::Made;
}

bool WriteValue(HKEY root, const char* key, const char* value, const ValueInfo& info)
{
    if (HasControl(value ? value : ""))
        return false;
    return WriteHive(root, key, [&](Hive& hive, const CString& path) {
        if (path.IsEmpty())
            return Change::Refused;  // the roots hold no values of their own
        return PutValue(EnsureKey(hive, path), value, info);
    });
}

}  // namespace

// ---- public operations --------------------------------------------------------------

CString Folder()
{
    auto fromEnv = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    std::string folder = fromEnv("KS_REGISTRY_DIR");
    if (folder.empty()) {
        std::string base = fromEnv("XDG_CONFIG_HOME");
        if (base.empty() || base[0] != '/') {
            std::string home = fromEnv("HOME");
            if (home.empty()) {
                const struct passwd* pw = ::getpwuid(::getuid());
                home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
            }
            base = home + "/.config";
        }
        folder = base + "/kestrine";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return CString(folder);
}

const char* RootName(HKEY root) { return root ? root->name : nullptr; }

void SetLogSink(std::function<void(const char* line)> sink)
{
    std::lock_guard<std::mutex> guard(LogSinkMutex());
    LogSinkSlot() = std::move(sink);
}

void ObserveWrites(WriteObserver observer)
{
    std::lock_guard<std::mutex> guard(ObserverMutex());
    Observer() = std::move(observer);
}

CString FilePath(HKEY root)
{
    const char* name = RootName(root);
    return name ? Folder() + "/" + name + ".reg" : CString();
}

CString FileState(HKEY root)
{
    const CString path = FilePath(root);
    if (path.IsEmpty())
        return CString();
    const FileStamp stamp = FileStamp::Of(path.str());
    CString state;
    state.Format("%d:%llu:%llu:%lld:%lld:%ld:%s", stamp.exists ? 1 : 0, static_cast<unsigned long long>(stamp.dev),
                 static_cast<unsigned long long>(stamp.ino), static_cast<long long>(stamp.size),
                 static_cast<long long>(stamp.mtime.tv_sec), static_cast<long>(stamp.mtime.tv_nsec),
                 path.GetString());
    return state;
}

bool GetString(HKEY root, const char* key, const char* value, CString& out)
{
    return ReadKey(root, key, [&](const Entries& entries) {
        const Entry* e = FindValue(entries, value);
        if (!e || e->value.kind != ValueKind::String)
            return false;
        out = e->value.text;
        return true;
    });
}

bool GetDword(HKEY root, const char* key, const char* value, DWORD& out)
{
    return ReadKey(root, key, [&](const Entries& entries) {
        const Entry* e = FindValue(entries, value);
        if (!e || e->value.kind != ValueKind::Dword)
            return false;
        out = e->value.number;
        return true;
    });
}

bool SetString(HKEY root, const char* key, const char* value, const char* text)
{
    ValueInfo info;
    info.kind = ValueKind::String;
    info.text = text;
    return SetValue(root, key, value, info);
}

bool SetDword(HKEY root, const char* key, const char* value, DWORD number)
{
    ValueInfo info;
    info.kind = ValueKind::Dword;
    info.number = number;
    return SetValue(root, key, value, info);
}

bool SetValues(HKEY root, const char* key, const std::vector<ValueInfo>& values, const std::vector<CString>& deleted)
{
    bool refused = false;
    for (const ValueInfo& info : values)
        refused = refused || HasControl(info.name);
    bool written = false;
    // A group the file holds already (the settings of a program that ends as it
    // started) costs a look at the cached copy, not the lock and a parse of the file.
    const bool held = !refused && ReadKey(root, key, [&](const Entries& entries) {
        for (const ValueInfo& info : values) {
            const Entry* e = FindValue(entries, info.name);
            if (!e || e->value.kind != info.kind || e->value.text != info.text || e->value.number != info.number)
                return false;
        }
        return std::none_of(deleted.begin(), deleted.end(),
                            [&](const CString& name) { return FindValue(entries, name) != nullptr; });
    });
    if (held && !values.empty()) {
        written = true;
    } else if (!refused) {
        written = WriteHive(root, key, [&](Hive& hive, const CString& path) {
            if (path.IsEmpty())
                return Change::Refused;
            // A key that does not exist and would get nothing is not made.
            auto it = hive.find(path);
            if (values.empty() && it == hive.end())
                return Change::None;
            Entries& entries = it == hive.end() ? EnsureKey(hive, path) : it->second;
            Change change = it == hive.end() ? Change::Made : Change::None;
            for (const ValueInfo& info : values)
                if (PutValue(entries, info.name, info) == Change::Made)
                    change = Change::Made;
            for (const CString& name : deleted) {
                auto e = std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry& entry) { return !entry.verbatim && SameName(entry.value.name, name); });
                if (e != entries.end()) {
                    entries.erase(e);
                    change = Change::Made;
                }
            }
            return change;
        });
    }
    std::lock_guard<std::mutex> guard(ObserverMutex());
    if (Observer())
        for (const ValueInfo& info : values)
            Observer()(root, CString(key ? key : ""), info.name, info, written);
    return written;
}

bool CreateKey(HKEY root, const char* key)
{
    return WriteHive(root, key, [&](Hive& hive, const CString& path) {
        if (path.IsEmpty() || hive.count(path))
            return Change::None;
        EnsureKey(hive, path);
        return Change::Made;
    });
}

bool KeyExists(HKEY root, const char* key)
{
    return ReadKey(root, key, [](const Entries&) { return true; });
}

bool ListSubKeys(HKEY root, const char* key, CStringArray& names)
{
    return ReadHive(root, key, [&](const Hive& hive, const CString& path) {
        if (!path.IsEmpty() && hive.find(path) == hive.end())
            return false;
        names.RemoveAll();
        for (const auto& [child, entries] : hive) {
            if (child.IsEmpty() || !SameName(ParentOf(child), path))
                continue;
            names.Add(child.Mid(child.ReverseFind('\\') + 1));
        }
        return true;
    });
}

bool ReadValues(HKEY root, const char* key, std::vector<ValueInfo>& values)
{
    return ReadKey(root, key, [&](const Entries& entries) {
        values.clear();
        for (const Entry& e : entries)
            if (!e.verbatim)
                values.push_back(e.value);
        return true;
    });
}

bool ListValues(HKEY root, const char* key, CStringArray& names)
{
    std::vector<ValueInfo> values;
    if (!ReadValues(root, key, values))
        return false;
    names.RemoveAll();
    for (const ValueInfo& v : values)
        names.Add(v.name);
    return true;
}

bool DeleteValue(HKEY root, const char* key, const char* value)
{
    return WriteHive(root, key, [&](Hive& hive, const CString& path) {
        auto it = hive.find(path);
        if (it == hive.end())
            return Change::Refused;
        Entries& entries = it->second;
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            if (!e->verbatim && SameName(e->value.name, value)) {
                entries.erase(e);
                return Change::Made;
            }
        }
        return Change::Refused;
    });
}

bool DeleteKey(HKEY root, const char* key)
{
    return WriteHive(root, key, [&](Hive& hive, const CString& path) {
        auto it = path.IsEmpty() ? hive.end() : hive.find(path);
        if (it == hive.end())
            return Change::Refused;
        // Subkeys sort directly after their key (see PathLess).
        CString prefix = it->first + "\\";
        auto last = std::next(it);
        while (last != hive.end() && last->first.GetLength() > prefix.GetLength() &&
               SameName(last->first.Left(prefix.GetLength()), prefix))
            ++last;
        hive.erase(it, last);
        return Change::Made;
    });
}

CString PortDevicePath(const char* portName)
{
    if (!portName || !*portName)
        return CString();
    std::vector<ValueInfo> entries;
    if (ReadValues(HKEY_LOCAL_MACHINE, kSerialCommKey, entries)) {
        for (const ValueInfo& v : entries)
            if (v.kind == ValueKind::String && SameName(v.text, portName))
                return v.name;
    }
    if (std::strlen(portName) < 4 || AfxStrCmpNoCase(CString(portName).Left(3), "COM") != 0)
        return CString();
    char* end = nullptr;
    long n = std::strtol(portName + 3, &end, 10);
    if (*end != '\0' || n < 1 || n > 256 || portName[3] == '+' || portName[3] == '-' || portName[3] == ' ')
        return CString();
    CString device;
    device.Format("/dev/ttyS%ld", n - 1);
    return device;
}

}  // namespace Registry

// The CSV point file: writing with the export field rule, and a reader that checks
// every field of every line for range and form before a single point is handed out.
#include "PointCsv.h"

#include "database/KSEvent.h"
#include "database/KSPointRec.h"
#include "toolmere/KSString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kPointCsvHeader[] =
    "Origin,Tagname,PanelName,Device name,Data type,Description,Remote Address,Reserved,Reserved,Read Only,"
    "Text Length,Floating Precision,Bit offset,Scaling Used,Ext L,Ext H,Int L,Int H,Ordering,Message1,Message2,"
    "Message3,Message4,Message5,Message6,Message7,Message8,Message9,Message10,Message11,Message12,Message13,"
    "Message14,Message15,Message16,Actions >>>";

namespace {

constexpr int kMessageFields = 16;
// Message alarms are kept one per message value.
constexpr long long kMaxMessageAlarms = kMessageFields;
// The panels of types 0 and 1 keep one event; the action types they know.
constexpr long long kMaxSimpleActionType = CAction::eDriveOut;
constexpr long long kMaxActionType = CAction::ePollOnce;
constexpr long long kMaxThresholdType = CThreshHold::eLess;

CString FileError(const char* path, int error)
{
    CString text;
    text.Format("%s: %s", path, std::strerror(error));
    return text;
}

// The fields of one line, read in order; every read names the field when it fails.
class CFieldCursor {
public:
    CFieldCursor(const CString& line, CString& error) : m_error(error)
    {
        CList<CString, CString&> list;
        CKSString(line).ParseLineQuotes(&list, ',');
        for (POSITION pos = list.GetHeadPosition(); pos;)
            m_fields.push_back(list.GetNext(pos));
    }

    size_t Left() const { return m_next < m_fields.size() ? m_fields.size() - m_next : 0; }
    size_t Count() const { return m_fields.size(); }

    bool Text(const char* name, CString& out)
    {
        m_current = static_cast<int>(m_next) + 1;
        if (m_next >= m_fields.size())
            return Fail(name, "is missing");
        out = m_fields[m_next++];
        return true;
    }
    // A name no wider than its database column; empty or not as allowEmpty says.
    bool Name(const char* name, CString& out, const char* column, bool allowEmpty)
    {
        if (!Text(name, out))
            return false;
        if (out.IsEmpty())
            return allowEmpty || Fail(name, "is empty");
        const long width = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), column);
        if (width > 0 && out.GetLength() > width)
            return Fail(name, "is longer than " + Number(width) + " characters");
        return true;
    }
    // A decimal integer, digits only after an optional minus, within low .. high.
    bool Integer(const char* name, long long low, long long high, long long& out)
    {
        CString text;
        if (!Text(name, text))
            return false;
        const char* s = text.GetString();
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(s, &end, 10);
        const bool digits = *s && (std::isdigit(static_cast<unsigned char>(*s)) || *s == '-');
        if (!digits || *end || errno == ERANGE)
            return Fail(name, "'" + Shorten(text) + "' is not a whole number");
        if (value < low || value > high)
            return Fail(name, Number(value) + " is outside " + Number(low) + " to " + Number(high));
        out = value;
        return true;
    }
    bool Real(const char* name, double& out)
    {
        CString text;
        if (!Text(name, text))
            return false;
        const char* s = text.GetString();
        char* end = nullptr;
        const double value = std::strtod(s, &end);
        if (!*s || std::isspace(static_cast<unsigned char>(*s)) || *end || !std::isfinite(value))
            return Fail(name, "'" + Shorten(text) + "' is not a number");
        out = value;
        return true;
    }
    // "0" or "1" (and, where emptyMeans is given, an empty field standing for it).
    bool Flag(const char* name, long long& out, int emptyMeans = -1)
    {
        CString text;
        if (!Text(name, text))
            return false;
        if (text.IsEmpty() && emptyMeans >= 0) {
            out = emptyMeans;
            return true;
        }
        if (text != "0" && text != "1")
            return Fail(name, "'" + Shorten(text) + "' is neither 0 nor 1");
        out = text == "1";
        return true;
    }
    // A count of entries that each take at least `fieldsEach` of the fields still left.
    bool Count(const char* name, long long limit, size_t fieldsEach, long long& out)
    {
        if (!Integer(name, 0, limit, out))
            return false;
        if (static_cast<unsigned long long>(out) * fieldsEach > Left())
            return Fail(name, Number(out) + " is more than the fields that follow hold");
        return true;
    }
    bool Fail(const char* name, const CString& reason) { return FailAt(m_current, name, reason); }
    bool FailAt(int field, const char* name, const CString& reason)
    {
        m_error.Format("field %d (%s) %s", field, name, reason.GetString());
        return false;
    }

    static CString Number(long long value)
    {
        CString text;
        text.Format("%lld", value);
        return text;
    }

private:
    static CString Shorten(const CString& text) { return text.GetLength() > 40 ? text.Left(40) + "..." : text; }

    std::vector<CString> m_fields;
    size_t m_next = 0;
    int m_current = 0;
    CString& m_error;
};

bool ReadSimpleEvents(CFieldCursor& fields, CKSPointRec& point)
{
    long long events = 0;
    if (!fields.Count("number of events", 1, 3, events))
        return false;
    if (events == 0)
        return true;
    long long type = 0;
    SAction action;
    if (!fields.Integer("action type", 0, kMaxSimpleActionType, type) || !fields.Text("target name", action.m_Name) ||
        !fields.Real("activation value", action.m_Value))
        return false;
    action.m_Type = static_cast<int>(type);
    if (type == CAction::eDriveOut) {
        action.m_pDriveValue = std::make_unique<double>(0.0);
        if (!fields.Real("value to drive", *action.m_pDriveValue))
            return false;
    }
    point.SetAction(&action);
    return true;
}

bool ReadAction(CFieldCursor& fields, CKSEvent& event)
{
    long long type = 0;
    CString name;
    if (!fields.Integer("action type", 0, kMaxActionType, type) || !fields.Text("target name", name))
        return false;
    const auto kind = static_cast<CAction::EType>(type);
    std::unique_ptr<CAction> action;
    if (kind == CAction::eDriveOut) {
        double value = 0.0;
        if (!fields.Real("value to drive", value))
            return false;
        action = std::make_unique<CDriveoutAction>(kind, name, value);
    } else if (kind == CAction::eRunScript) {
        CString parameters;
        if (!fields.Text("script parameters", parameters))
            return false;
        action = std::make_unique<CScriptAction>(kind, name, parameters);
    } else {
        action = std::make_unique<CAction>(kind, name);
    }
    event.m_Actions.Add(action.release());
    return true;
}

bool ReadEvents(CFieldCursor& fields, CKSPointRec& point)
{
    // An event takes at least its two counts.
    long long events = 0;
    if (!fields.Count("number of events", 0x7FFFFFFF, 2, events))
        return false;
    for (long long e = 0; e < events; ++e) {
        auto event = std::make_unique<CKSEvent>();
        long long actions = 0;
        if (!fields.Count("number of actions", 0x7FFFFFFF, 2, actions))
            return false;
        for (long long a = 0; a < actions; ++a) {
            if (!ReadAction(fields, *event))
                return false;
        }
        long long thresholds = 0;
        if (!fields.Count("number of thresholds", 0x7FFFFFFF, 2, thresholds))
            return false;
        for (long long t = 0; t < thresholds; ++t) {
            long long type = 0;
            double value = 0.0;
            if (!fields.Integer("threshold type", 0, kMaxThresholdType, type) || !fields.Real("threshold value", value))
                return false;
            event->m_Thresholds.Add(new CThreshHold(static_cast<CThreshHold::EType>(type), value));
        }
        point.m_Events.Add(event.release());
    }
    return true;
}

bool ReadMessageAlarms(CFieldCursor& fields, CKSPointRec& point)
{
    long long count = 0;
    if (!fields.Count("number of message alarms", kMaxMessageAlarms, 1, count))
        return false;
    for (long long i = 0; i < count; ++i) {
        long long value = 0;
        // Written as "%d" of a 32-bit value: either reading of the bits is accepted.
        if (!fields.Integer("message alarm", -2147483648LL, 4294967295LL, value))
            return false;
        point.m_MessageAlarms.Add(static_cast<DWORD>(value));
    }
    return true;
}

}  // namespace

BOOL ParsePointLine(const CString& line, const SPointCsvTarget& target, CKSPointRec& point, CString& error)
{
    CFieldCursor fields(line, error);
    CString origin;
    if (!fields.Text("Origin", origin))
        return FALSE;
    if (origin != "L" && origin != "M")
        return fields.Fail("Origin", "'" + origin.Left(40) + "' is neither L nor M");
    const bool simpleLine = origin == "L";

    CString tag, panel, device;
    if (!fields.Name("Tagname", tag, "TagName", false))
        return FALSE;
    CString nameError;
    if (!CKSRecord::ValidateName(tag, nameError, false))
        return fields.Fail("Tagname", "'" + tag + "': " + nameError);
    if (!fields.Name("PanelName", panel, "PanelName", !target.panel.IsEmpty()) ||
        !fields.Name("Device name", device, "DeviceName", !target.device.IsEmpty()))
        return FALSE;
    point.m_TagName = tag;
    point.m_PanelName = target.panel.IsEmpty() ? panel : target.panel;
    point.m_DeviceName = target.device.IsEmpty() ? device : target.device;

    long long value = 0;
    if (!fields.Integer("Data type", CKSPointRec::eBit, CKSPointRec::e8Unsigned, value))
        return FALSE;
    point.m_DataType = static_cast<CKSPointRec::eData>(value);
    if (!fields.Text("Description", point.m_Description) || !fields.Text("Remote Address", point.m_Address))
        return FALSE;
    // An empty poll-always field sets the flag, as files of older versions expect.
    if (!fields.Flag("Reserved (poll always)", value, 1))
        return FALSE;
    point.m_PollAlways = static_cast<LONG>(value);
    if (!fields.Integer("Reserved (poll rate)", 0, 0xFFFFFFFFLL, value))
        return FALSE;
    point.m_PollRate = static_cast<DWORD>(value);
    if (!fields.Integer("Read Only", 0, 0xFFFFFFFFLL, value))
        return FALSE;
    point.m_ReadWriteStatus = static_cast<DWORD>(value);
    if (!fields.Integer("Text Length", 0, 0xFFFFFFFFLL, value))
        return FALSE;
    point.m_StringLength = static_cast<DWORD>(value);
    if (!fields.Integer("Floating Precision", 0, 0xFFFF, value))
        return FALSE;
    point.m_FloatPrecision = static_cast<WORD>(value);
    if (!fields.Integer("Bit offset", 0, 0xFF, value))
        return FALSE;
    point.m_BitOffset = static_cast<BYTE>(value);

    long long scaled = 0;
    if (!fields.Flag("Scaling Used", scaled))
        return FALSE;
    SPointScaling limits;
    if (!fields.Real("Ext L", limits.m_EL) || !fields.Real("Ext H", limits.m_EU) || !fields.Real("Int L", limits.m_IL) ||
        !fields.Real("Int H", limits.m_IU))
        return FALSE;
    point.m_Scaling.m_bUsed = static_cast<LONG>(scaled);
    point.m_Scaling.m_pScaling = scaled ? std::make_unique<SPointScaling>(limits) : nullptr;
    if (!fields.Integer("Ordering", 0, 0xFF, value))
        return FALSE;
    point.m_Ordering = static_cast<BYTE>(value);

    CStringArray messages;
    bool anyMessage = false;
    for (int i = 0; i < kMessageFields; ++i) {
        CString message;
        CString name;
        name.Format("Message%d", i + 1);
        if (!fields.Text(name, message))
            return FALSE;
        anyMessage = anyMessage || !message.IsEmpty();
        messages.Add(message);
    }
    if (anyMessage)
        point.m_Messages.Copy(messages);

    // The event part follows the line's own origin, so that every line is checked
    // whole; it is kept only where the sheet's panels are of the line's kind.
    CKSPointRec parsed;
    const bool read = simpleLine ? ReadSimpleEvents(fields, parsed) : ReadEvents(fields, parsed);
    if (!read || !ReadMessageAlarms(fields, parsed))
        return FALSE;
    if (fields.Left() > 0)
        return fields.FailAt(static_cast<int>(fields.Count() - fields.Left()) + 1, "after the message alarms", CFieldCursor::Number(fields.Left()) + " fields too many");
    LONG type = target.panelType ? target.panelType(point.m_PanelName) : -1;
    // A panel the project does not know takes the line's own kind.
    if (type < 0)
        type = simpleLine ? 0 : 2;
    if ((type < 2) == simpleLine) {
        point.m_Events.RemoveAll();
        while (parsed.m_Events.GetSize() > 0)
            point.m_Events.Add(parsed.m_Events.Detach(0));
        point.m_MessageAlarms.Copy(parsed.m_MessageAlarms);
    }
    return TRUE;
}

BOOL WritePointCsv(const char* path, const std::vector<const CKSPointRec*>& points, CString& error)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        error = FileError(path, errno);
        return FALSE;
    }
    bool ok = std::fputs(kPointCsvHeader, file) >= 0 && std::fputs("\r\n", file) >= 0;
    CString line;
    for (size_t i = 0; ok && i < points.size(); ++i) {
        points[i]->GetExport(line);
        ok = std::fwrite(line.GetString(), 1, line.GetLength(), file) == static_cast<size_t>(line.GetLength()) &&
             std::fputs("\r\n", file) >= 0;
    }
    int writeError = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok)
        error = FileError(path, writeError ? writeError : EIO);
    return ok;
}

namespace {

// Splits the file's bytes into lines at LF (a CR before it dropped). A line break
// inside a quoted field belongs to the field, its CR included, so that a text holding
// CR LF comes back as it was written.
class CRecordSplitter {
public:
    explicit CRecordSplitter(const std::string& bytes) : m_bytes(bytes) {}

    // FALSE at the end; `tooLong` when the line passes the limit.
    bool Next(std::string& record, bool& tooLong)
    {
        tooLong = false;
        if (m_pos >= m_bytes.size())
            return false;
        const size_t start = m_pos;
        bool inside = false;
        do {
            size_t end = m_bytes.find('\n', m_pos);
            if (end == std::string::npos)
                end = m_bytes.size();
            ++m_lines;
            // A line longer than the limit is not scanned any further.
            if (end - start > kPointCsvMaxLine + 1) {
                tooLong = true;
                m_pos = end + 1;
                break;
            }
            inside = CKSString(CString(m_bytes.substr(m_pos, end - m_pos))).EndsInsideQuotes(inside);
            m_pos = end + 1;
        } while (inside && m_pos < m_bytes.size());
        size_t end = std::min(m_pos, m_bytes.size());
        if (end > start && m_bytes[end - 1] == '\n')
            --end;
        if (end > start && m_bytes[end - 1] == '\r')
            --end;
        tooLong = tooLong || end - start > kPointCsvMaxLine;
        record.assign(m_bytes, start, tooLong ? 0 : end - start);
        return true;
    }
    int LinesRead() const { return m_lines; }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
    int m_lines = 0;
};

bool ReadWholeFile(const char* path, std::string& bytes, CString& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = FileError(path, errno);
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file);
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        error = FileError(path, readError ? readError : EIO);
        error += " (read error after " + CFieldCursor::Number(static_cast<long long>(bytes.size())) + " bytes)";
        return false;
    }
    return true;
}

}  // namespace

BOOL ReadPointCsv(const char* path, const SPointCsvTarget& target, std::vector<std::unique_ptr<CKSPointRec>>& points,
                  CString& error, const std::function<void(int, int)>& lineRead)
{
    points.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error))
        return FALSE;
    const int lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) +
                      (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
    CRecordSplitter splitter(bytes);
    std::string record;
    bool tooLong = false;
    std::vector<std::unique_ptr<CKSPointRec>> read;
    for (int first = 1; splitter.Next(record, tooLong); first = splitter.LinesRead() + 1) {
        CString reason;
        if (tooLong) {
            reason.Format("is longer than %d bytes", static_cast<int>(kPointCsvMaxLine));
        } else if (first > 1) {
            // The header line is not examined; an empty line holds no point.
            if (record.empty())
                continue;
            auto point = std::make_unique<CKSPointRec>();
            if (ParsePointLine(CString(record), target, *point, reason))
                read.push_back(std::move(point));
        }
        if (!reason.IsEmpty()) {
            error.Format("%s: line %d: %s; nothing was imported", path, first, reason.GetString());
            return FALSE;
        }
        if (lineRead)
            lineRead(splitter.LinesRead(), lines);
    }
    points = std::move(read);
    return TRUE;
}

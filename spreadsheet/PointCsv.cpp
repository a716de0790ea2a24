// The CSV point file: writing with the export field rule, and a reader that checks
// every field of every line for range and form before a single point is handed out.
#include "PointCsv.h"

#include "dao/DaoFold.h"
#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "database/KSDBSet.h"
#include "records/KSEvent.h"
#include "records/KSPointRec.h"
#include "toolmere/KSString.h"
#include "toolmere/StringResources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char kPointCsvHeader[] =
    "Origin,Tagname,PanelName,Device name,Data type,Description,Remote Address,Reserved,Reserved,Read Only,"
    "Text Length,Floating Precision,Bit offset,Scaling Used,Ext L,Ext H,Int L,Int H,Ordering,Message1,Message2,"
    "Message3,Message4,Message5,Message6,Message7,Message8,Message9,Message10,Message11,Message12,Message13,"
    "Message14,Message15,Message16,Actions >>>";

namespace {

constexpr int kMessageFields = 16;
// The fixed fields and the counts of a line without events.
constexpr size_t kTypicalFields = 40;
// Message alarms are kept one per message value.
constexpr long long kMaxMessageAlarms = kMessageFields;
// The panels of types 0 and 1 keep one event; the action types they know.
constexpr long long kMaxSimpleActionType = CAction::eDriveOut;
constexpr long long kMaxActionType = CAction::ePollOnce;
constexpr long long kMaxThresholdType = CThreshHold::eLess;
// What one event of the point record holds, and the states a message alarm takes
// (none, alarm, alarm and print, event).
constexpr long long kMaxActionsPerEvent = 3;
constexpr long long kMaxThresholdsPerEvent = 2;
constexpr long long kMaxAlarmState = 3;
// The tag the sheet keeps for itself and the device of the panel's own points.
constexpr const char* kReservedTag = "Tag";

CString FileError(const char* path, int error)
{
    CString text;
    text.Format("%s: %s", path, std::strerror(error));
    return text;
}

// Splits a line into its fields as CKSString::ParseLineQuotes does: a field that
// starts with a quote runs to its closing quote (a doubled quote stands for one) and
// then on to the separator; a separator at the very end opens no further field.
// Unquoted fields are views into the line; quoted ones into `unquoted`, which is
// given room for the whole line first so that no view moves.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields, std::string& unquoted)
{
    fields.clear();
    unquoted.clear();
    unquoted.reserve(line.size());
    const char* const data = line.data();
    const size_t size = line.size();
    for (size_t i = 0; i < size;) {
        size_t end = i;
        if (data[i] != '"') {
            // Most fields are a few characters: a plain scan costs less than a
            // library search started for each.
            while (end < size && data[end] != ',')
                ++end;
            fields.emplace_back(data + i, end - i);
        } else {
            const size_t start = unquoted.size();
            for (++i; i < size; ++i) {
                if (line[i] != '"') {
                    unquoted += line[i];
                } else if (i + 1 < size && line[i + 1] == '"') {
                    unquoted += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            end = std::min(line.find(',', i), size);
            unquoted.append(line.substr(i, end - i));
            fields.emplace_back(unquoted.data() + start, unquoted.size() - start);
        }
        i = end < size ? end + 1 : size;
    }
}

}  // namespace

// The room a reading of lines keeps between them (the fields' views, the unquoted
// texts, a number's digits), so that a line makes no allocations of its own.
struct SPointLineScratch {
    std::vector<std::string_view> fields;
    std::string unquoted;
    std::string number;
};

namespace {

// The fields of one line, read in order; every read names the field when it fails.
// A cursor that does not build (the check of a file before any point is used)
// checks every field alike but keeps only the keys: a text that is no key is not
// copied, and no event, action or threshold is made.
class CFieldCursor {
public:
    CFieldCursor(std::string_view line, SPointLineScratch& scratch, bool build, CString& error)
        : m_scratch(scratch), m_build(build), m_error(error)
    {
        SplitFields(line, scratch.fields, scratch.unquoted);
        m_fields = &scratch.fields;
    }

    size_t Left() const { return m_next < m_fields->size() ? m_fields->size() - m_next : 0; }
    size_t Count() const { return m_fields->size(); }
    // Whether the point is made, or the line only checked.
    bool Build() const { return m_build; }

    // A field's text as it stands in the line, for the reader alone.
    bool Word(const char* name, std::string_view& out) { return View(name, out); }
    // A text the point keeps (nothing is kept when the cursor does not build).
    bool Text(const char* name, CString& out)
    {
        std::string_view text;
        if (!View(name, text))
            return false;
        if (m_build)
            out = CString(text);
        return true;
    }
    // A name no wider than its database column; empty or not as allowEmpty says.
    // Names are keys: always kept.
    bool Name(const char* name, CString& out, long width, bool allowEmpty)
    {
        std::string_view text;
        if (!View(name, text))
            return false;
        out = CString(text);
        if (out.IsEmpty())
            return allowEmpty || Fail(name, "is empty");
        if (width > 0 && out.GetLength() > width)
            return Fail(name, "is longer than " + Number(width) + " characters");
        return true;
    }
    // A decimal integer, digits only after an optional minus, within low .. high.
    bool Integer(const char* name, long long low, long long high, long long& out)
    {
        std::string_view text;
        if (!View(name, text))
            return false;
        // Digits after an optional minus, read in place (no copy to end it for
        // strtoll); an overflow is no whole number either.
        long long value = 0;
        if (!WholeNumber(text, value))
            return Fail(name, "'" + Shorten(text) + "' is not a whole number");
        if (value < low || value > high)
            return Fail(name, Number(value) + " is outside " + Number(low) + " to " + Number(high));
        out = value;
        return true;
    }
    bool Real(const char* name, double& out)
    {
        std::string_view text;
        if (!View(name, text))
            return false;
        // A plain decimal number (nearly every one) is read in place; from_chars
        // rounds as strtod does. Anything else (a sign, a hexadecimal number, text)
        // is read by strtod, whose forms the file has always accepted.
        double value = 0.0;
        const char* last = text.data() + text.size();
        const auto [end, failed] = std::from_chars(text.data(), last, value);
        if (failed == std::errc() && end == last && std::isfinite(value)) {
            out = value;
            return true;
        }
        const char* s = Terminated(text);
        char* stop = nullptr;
        value = std::strtod(s, &stop);
        if (!*s || std::isspace(static_cast<unsigned char>(*s)) || *stop || !std::isfinite(value))
            return Fail(name, "'" + Shorten(text) + "' is not a number");
        out = value;
        return true;
    }
    // "0" or "1" (and, where emptyMeans is given, an empty field standing for it).
    bool Flag(const char* name, long long& out, int emptyMeans = -1)
    {
        std::string_view text;
        if (!View(name, text))
            return false;
        if (text.empty() && emptyMeans >= 0) {
            out = emptyMeans;
            return true;
        }
        using namespace std::string_view_literals;
        if (text != "0"sv && text != "1"sv)
            return Fail(name, "'" + Shorten(text) + "' is neither 0 nor 1");
        out = text == "1"sv;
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
    bool View(const char* name, std::string_view& out)
    {
        m_current = static_cast<int>(m_next) + 1;
        if (m_next >= m_fields->size())
            return Fail(name, "is missing");
        out = (*m_fields)[m_next++];
        return true;
    }
    // The field's text ended by a NUL, for the C library's number readers.
    const char* Terminated(std::string_view text)
    {
        m_scratch.number.assign(text.data(), text.size());
        return m_scratch.number.c_str();
    }
    static bool WholeNumber(std::string_view text, long long& value)
    {
        const char* p = text.data();
        const char* last = p + text.size();
        const bool negative = p != last && *p == '-';
        const char* digits = p + (negative ? 1 : 0);
        // Up to 18 digits cannot overflow: summed up here. Longer ones are left
        // to from_chars, which knows where the range ends.
        if (digits == last || last - digits > 18) {
            const auto [end, failed] = std::from_chars(p, last, value, 10);
            return failed == std::errc() && end == last;
        }
        long long sum = 0;
        for (const char* d = digits; d != last; ++d) {
            const unsigned digit = static_cast<unsigned char>(*d) - static_cast<unsigned>('0');
            if (digit > 9)
                return false;
            sum = sum * 10 + static_cast<long long>(digit);
        }
        value = negative ? -sum : sum;
        return true;
    }
    static CString Shorten(std::string_view text)
    {
        return text.size() > 40 ? CString(text.substr(0, 40)) + "..." : CString(text);
    }

    SPointLineScratch& m_scratch;
    const bool m_build;
    std::vector<std::string_view>* m_fields = nullptr;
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
    if (fields.Build())
        point.SetAction(&action);
    return true;
}

// One action of an event; added to `event` unless the line is only checked (null).
bool ReadAction(CFieldCursor& fields, CKSEvent* event)
{
    long long type = 0;
    CString name;
    if (!fields.Integer("action type", 0, kMaxActionType, type) || !fields.Text("target name", name))
        return false;
    const auto kind = static_cast<CAction::EType>(type);
    double value = 0.0;
    CString parameters;
    if ((kind == CAction::eDriveOut && !fields.Real("value to drive", value)) ||
        (kind == CAction::eRunScript && !fields.Text("script parameters", parameters)))
        return false;
    if (!event)
        return true;
    std::unique_ptr<CAction> action;
    if (kind == CAction::eDriveOut)
        action = std::make_unique<CDriveoutAction>(kind, name, value);
    else if (kind == CAction::eRunScript)
        action = std::make_unique<CScriptAction>(kind, name, parameters);
    else
        action = std::make_unique<CAction>(kind, name);
    event->m_Actions.Add(action.release());
    return true;
}

bool ReadEvents(CFieldCursor& fields, CKSPointRec& point)
{
    // An event takes at least its two counts.
    long long events = 0;
    if (!fields.Count("number of events", 0x7FFFFFFF, 2, events))
        return false;
    for (long long e = 0; e < events; ++e) {
        auto event = fields.Build() ? std::make_unique<CKSEvent>() : nullptr;
        long long actions = 0;
        if (!fields.Count("number of actions", kMaxActionsPerEvent, 2, actions))
            return false;
        for (long long a = 0; a < actions; ++a) {
            if (!ReadAction(fields, event.get()))
                return false;
        }
        long long thresholds = 0;
        if (!fields.Count("number of thresholds", kMaxThresholdsPerEvent, 2, thresholds))
            return false;
        for (long long t = 0; t < thresholds; ++t) {
            long long type = 0;
            double value = 0.0;
            if (!fields.Integer("threshold type", 0, kMaxThresholdType, type) || !fields.Real("threshold value", value))
                return false;
            if (event)
                event->m_Thresholds.Add(new CThreshHold(static_cast<CThreshHold::EType>(type), value));
        }
        if (event)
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
        if (!fields.Integer("message alarm", 0, kMaxAlarmState, value))
            return false;
        if (fields.Build())
            point.m_MessageAlarms.Add(static_cast<DWORD>(value));
    }
    return true;
}

// One point line into `point`; FALSE with the reason. Without `build` the line is
// checked as a whole but only the point's keys are set (see CFieldCursor).
BOOL ParseLine(std::string_view line, const SPointCsvTarget& target, CKSPointRec& point, CString& error,
               SPointLineScratch& scratch, bool build)
{
    CFieldCursor fields(line, scratch, build, error);
    using namespace std::string_view_literals;
    std::string_view origin;
    if (!fields.Word("Origin", origin))
        return FALSE;
    if (origin != "L"sv && origin != "M"sv)
        return fields.Fail("Origin", "'" + CString(origin.substr(0, 40)) + "' is neither L nor M");
    const bool simpleLine = origin == "L"sv;

    // The widths of the point table's key columns, looked up once.
    static const long tagWidth = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), "TagName");
    static const long panelWidth = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), "PanelName");
    static const long deviceWidth = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), "DeviceName");
    CString tag, panel, device;
    if (!fields.Name("Tagname", tag, tagWidth, false))
        return FALSE;
    CString nameError;
    if (!CKSRecord::ValidateName(tag, nameError, false))
        return fields.Fail("Tagname", "'" + tag + "': " + nameError);
    // The sheet refuses this tag when it is typed; a file may not bring it in either.
    if (tag == kReservedTag)
        return fields.Fail("Tagname", "'" + tag + "' is reserved");
    if (!fields.Name("PanelName", panel, panelWidth, !target.panel.IsEmpty()) ||
        !fields.Name("Device name", device, deviceWidth, !target.device.IsEmpty()))
        return FALSE;
    point.m_TagName = tag;
    point.m_PanelName = target.panel.IsEmpty() ? panel : target.panel;
    point.m_DeviceName = target.device.IsEmpty() ? device : target.device;
    // The panel's own points come with the panel and are never made from a file.
    if (point.m_DeviceName == KS_SYSTEM_DEVICE)
        return fields.FailAt(4, "Device name", "'" + point.m_DeviceName + "' is the panel's system device");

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
    point.m_Scaling.m_pScaling = scaled && build ? std::make_unique<SPointScaling>(limits) : nullptr;
    if (!fields.Integer("Ordering", 0, 0xFF, value))
        return FALSE;
    point.m_Ordering = static_cast<BYTE>(value);

    static const char* const kMessageNames[kMessageFields] = {
        "Message1",  "Message2",  "Message3",  "Message4",  "Message5",  "Message6",  "Message7",  "Message8",
        "Message9",  "Message10", "Message11", "Message12", "Message13", "Message14", "Message15", "Message16"};
    if (build)
        point.m_Messages.SetSize(kMessageFields);
    bool anyMessage = false;
    CString unkept;
    for (int i = 0; i < kMessageFields; ++i) {
        CString& message = build ? point.m_Messages[i] : unkept;
        if (!fields.Text(kMessageNames[i], message))
            return FALSE;
        anyMessage = anyMessage || !message.IsEmpty();
    }
    if (!anyMessage)
        point.m_Messages.RemoveAll();

    // The event part follows the line's own origin, so that every line is checked
    // whole; it is kept only where the sheet's panels are of the line's kind.
    point.m_Events.RemoveAll();
    point.m_MessageAlarms.RemoveAll();
    const bool read = simpleLine ? ReadSimpleEvents(fields, point) : ReadEvents(fields, point);
    if (!read || !ReadMessageAlarms(fields, point))
        return FALSE;
    if (fields.Left() > 0)
        return fields.FailAt(static_cast<int>(fields.Count() - fields.Left()) + 1, "after the message alarms", CFieldCursor::Number(fields.Left()) + " fields too many");
    if (!build)
        return TRUE;
    LONG type = target.panelType ? target.panelType(point.m_PanelName) : -1;
    // A panel the project does not know takes the line's own kind.
    if (type < 0)
        type = simpleLine ? 0 : 2;
    if ((type < 2) != simpleLine) {
        point.m_Events.RemoveAll();
        point.m_MessageAlarms.RemoveAll();
    }
    return TRUE;
}

}  // namespace

BOOL ParsePointLine(const CString& line, const SPointCsvTarget& target, CKSPointRec& point, CString& error)
{
    SPointLineScratch scratch;
    return ParseLine(line.str(), target, point, error, scratch, true);
}

namespace {

// The file being written: the header first, then one line at a time, each ended by
// CR LF; the first failure is kept and named at the end.
class CCsvWriter {
public:
    CCsvWriter(const char* path, CString& error) : m_path(path), m_error(error)
    {
        m_file = std::fopen(path, "wb");
        if (!m_file) {
            Failed(errno);
            return;
        }
        Line(kPointCsvHeader, std::strlen(kPointCsvHeader));
    }
    ~CCsvWriter()
    {
        if (m_file)
            std::fclose(m_file);
    }
    CCsvWriter(const CCsvWriter&) = delete;
    CCsvWriter& operator=(const CCsvWriter&) = delete;

    bool Good() const { return m_file && m_good; }
    void Line(const char* text, size_t length)
    {
        if (!Good())
            return;
        if (std::fwrite(text, 1, length, m_file) != length || std::fwrite("\r\n", 1, 2, m_file) != 2)
            Failed(errno);
    }
    void Line(const CString& text) { Line(text.GetString(), static_cast<size_t>(text.GetLength())); }
    // Closes the file; FALSE with the error when any write or the close failed.
    BOOL Finish()
    {
        if (!m_file)
            return FALSE;
        std::FILE* file = std::exchange(m_file, nullptr);
        if (std::fclose(file) != 0 && m_good)
            Failed(errno);
        return m_good ? TRUE : FALSE;
    }

private:
    void Failed(int error)
    {
        if (m_good)
            m_error = FileError(m_path, error ? error : EIO);
        m_good = false;
    }

    const char* m_path;
    CString& m_error;
    std::FILE* m_file = nullptr;
    bool m_good = true;
};

}  // namespace

BOOL WritePointCsv(const char* path, const std::vector<const CKSPointRec*>& points, CString& error)
{
    CCsvWriter writer(path, error);
    CString line;
    for (size_t i = 0; writer.Good() && i < points.size(); ++i) {
        points[i]->GetExport(line);
        writer.Line(line);
    }
    return writer.Finish();
}

BOOL WriteStoredPointCsv(CDaoDatabase* db, const char* where, const char* order,
                         const std::function<LONG(const CString& panel)>& panelType, const char* path, long& written,
                         CString& error, const std::function<void(long written)>& progress)
{
    written = 0;
    const auto failed = [&](UINT code) {
        CString text;
        if (!KSDBGetErrCodeMessage(text, code) || text.IsEmpty())
            text.Format("database error %u", code);
        error = text;
        return FALSE;
    };
    CKSDBSet set(db);
    if (UINT code = set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenForwardOnly, where, order))
        return failed(code);
    CCsvWriter writer(path, error);
    // Between two rows only the set is touched, so the rows can be read ahead.
    set.EnableReadAhead();
    CString line, typedPanel;
    LONG type = -1;
    bool typeKnown = false;
    UINT code = KSDB_OK;
    auto point = std::make_unique<CKSPointRec>();
    for (code = set.GetFirstRec(point.get()); code == KSDB_OK && writer.Good(); code = set.GetNextRec(point.get())) {
        // As the sheet's load: the point fitted to its panel's type, asked once a run
        // of points of one panel.
        if (!typeKnown || point->m_PanelName != typedPanel) {
            typedPanel = point->m_PanelName;
            type = panelType ? panelType(typedPanel) : -1;
            typeKnown = true;
        }
        point->SetPanelType(static_cast<EScreenType>(type));
        point->GetExport(line);
        writer.Line(line);
        ++written;
        if (progress && written % 100 == 0)
            progress(written);
        point = std::make_unique<CKSPointRec>();
    }
    set.Close();
    if (code != KSDB_OK && code != KSDB_NO_RECORD) {
        writer.Finish();
        return failed(code);
    }
    return writer.Finish();
}

namespace {

// Reads the file's records one at a time, never more than one record and a buffer in
// memory. A record ends at an unquoted LF, CR LF or lone CR (the dropped line end); a
// line break inside a quoted field belongs to the field, so that a text holding CR LF
// comes back as it was written.
class CRecordReader {
public:
    enum class EStatus { eRecord, eEnd, eTooLong, eError };

    explicit CRecordReader(std::FILE* file) : m_file(file), m_buffer(new char[kBufferSize]) {}

    EStatus Next(std::string& record)
    {
        record.clear();
        bool consumed = false;
        // Where the scan stands in the quoting, as the field reader reads it: a quote
        // opens a field only at its start, and a doubled quote inside stays inside.
        enum { eFieldStart, eOutside, eInside, eAfterQuote } quote = eFieldStart;
        bool crInside = false;
        for (;;) {
            if (m_pos == m_len && !Fill()) {
                if (m_error)
                    return EStatus::eError;
                if (!consumed)
                    return EStatus::eEnd;
                ++m_lines;
                return record.size() > kPointCsvMaxLine ? EStatus::eTooLong : EStatus::eRecord;
            }
            // The LF of a CR LF that ended the last record.
            if (m_skipLf) {
                m_skipLf = false;
                if (m_buffer[m_pos] == '\n') {
                    ++m_pos;
                    continue;
                }
            }
            // Most lines hold no quote: such a line within the buffer is taken whole.
            if (!consumed && FastLine(record))
                return record.size() > kPointCsvMaxLine ? EStatus::eTooLong : EStatus::eRecord;
            consumed = true;
            const size_t start = m_pos;
            size_t i = m_pos;
            bool ended = false;
            for (; i < m_len; ++i) {
                const char c = m_buffer[i];
                if (quote == eAfterQuote) {
                    if (c == '"') {
                        quote = eInside;
                        continue;
                    }
                    quote = eOutside;
                }
                if (quote == eInside) {
                    // A line break inside a quoted field belongs to the field; it
                    // still counts as a line of the file.
                    if (c == '"')
                        quote = eAfterQuote;
                    else if (c == '\r' || (c == '\n' && !crInside))
                        ++m_lines;
                    crInside = c == '\r';
                    continue;
                }
                if (c == '\n' || c == '\r') {
                    ended = true;
                    break;
                }
                quote = c == '"' && quote == eFieldStart ? eInside : c == ',' ? eFieldStart : eOutside;
            }
            record.append(m_buffer.get() + start, i - start);
            if (ended) {
                // A lone CR ends a line as LF and CR LF do.
                m_skipLf = m_buffer[i] == '\r';
                m_pos = i + 1;
                ++m_lines;
                return record.size() > kPointCsvMaxLine ? EStatus::eTooLong : EStatus::eRecord;
            }
            m_pos = i;
            // Never more than the bound and one buffer of a line in memory.
            if (record.size() > kPointCsvMaxLine)
                return EStatus::eTooLong;
        }
    }
    int LinesRead() const { return m_lines; }
    // The bytes of the file taken into records so far.
    unsigned long long BytesRead() const { return m_total - (m_len - m_pos); }
    int Error() const { return m_error; }

private:
    bool FastLine(std::string& record)
    {
        const char* begin = m_buffer.get() + m_pos;
        const size_t left = m_len - m_pos;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', left));
        size_t span = lf ? static_cast<size_t>(lf - begin) : left;
        if (const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', span)))
            span = static_cast<size_t>(cr - begin);
        if (span == left || std::memchr(begin, '"', span))
            return false;
        record.assign(begin, span);
        m_skipLf = begin[span] == '\r';
        m_pos += span + 1;
        ++m_lines;
        return true;
    }
    bool Fill()
    {
        if (m_end)
            return false;
        m_pos = 0;
        m_len = std::fread(m_buffer.get(), 1, kBufferSize, m_file);
        m_total += m_len;
        if (m_len == 0) {
            m_end = true;
            if (std::ferror(m_file))
                m_error = errno ? errno : EIO;
        }
        return m_len > 0;
    }

    static constexpr size_t kBufferSize = 65536;
    std::FILE* m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_len = 0;
    size_t m_pos = 0;
    bool m_end = false;
    bool m_skipLf = false;
    int m_error = 0;
    int m_lines = 0;
    unsigned long long m_total = 0;
};

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, SFileCloser>;

// Opens a regular file for reading. Anything else is refused before a byte is read:
// a FIFO would block the reader and a device such as /dev/zero never ends.
UniqueFile OpenRegularFile(const char* path, CString& error)
{
    // Without O_NONBLOCK the open of a FIFO itself waits for a writer.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = FileError(path, errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = FileError(path, errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            error = FileError(path, EISDIR);
        else
            error.Format("%s: not a regular file", path);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    UniqueFile file(::fdopen(fd, "rb"));
    if (!file) {
        error = FileError(path, errno);
        ::close(fd);
    }
    return file;
}

// The field (1-based) of the first byte of the record for which stop(offset, field)
// holds, reading quotes as the field reader does; 0 when there is none.
template <class Stop>
int FirstFieldWhere(const std::string& record, Stop&& stop)
{
    int field = 1;
    bool inside = false, fieldStart = true;
    for (size_t i = 0; i < record.size(); ++i) {
        if (stop(i, field))
            return field;
        const char c = record[i];
        if (inside) {
            if (c == '"' && i + 1 < record.size() && record[i + 1] == '"')
                ++i;
            else if (c == '"')
                inside = false;
            continue;
        }
        inside = fieldStart && c == '"';
        fieldStart = c == ',';
        if (c == ',')
            ++field;
    }
    return 0;
}

// The field of the first control character a field may not hold, 0 when there is
// none. Names hold none at all; texts may hold tabs and line breaks.
int FieldWithControlCharacter(const std::string& record)
{
    return FirstFieldWhere(record, [&](size_t i, int field) {
        const unsigned char c = static_cast<unsigned char>(record[i]);
        const bool name = field >= 2 && field <= 4;
        return c == 0x7F || (c < 0x20 && (name || (c != '\t' && c != '\r' && c != '\n')));
    });
}

bool HasHighBytes(const std::string& record)
{
    return std::any_of(record.begin(), record.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether every byte is printable ASCII, as on most lines: one plain scan, so that
// the checks by field run only on the lines that need them.
bool PrintableAscii(const std::string& record)
{
    unsigned char outside = 0;
    for (const char c : record)
        outside |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) >= 0x5F;
    return !outside;
}

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The keys of the lines read so far, each with its line, for the check that no key
// comes twice. One flat table of slots (part of the key's hash and its number)
// probed in turn, over the keys' bytes kept end to end: a file of 100,000 points
// finds each key with about one memory access and holds its keys in a few MB, where
// a map of nodes needs three accesses and a string and a node of its own per key.
class CKeyLines {
public:
    // 0 after taking `key` with its line; the earlier line when the key came already.
    int Insert(std::string_view key, int line)
    {
        if ((m_lines.size() + 1) * 2 > m_slots.size())
            Rehash(std::max<size_t>(64, m_slots.size() * 2));
        const size_t hash = std::hash<std::string_view>()(key);
        const auto tag = static_cast<uint32_t>(hash >> 32);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.number == 0) {
                m_starts.push_back(m_text.size());
                m_text.append(key);
                m_lines.push_back(line);
                slot = Slot{tag, static_cast<uint32_t>(m_lines.size())};
                return 0;
            }
            if (slot.tag == tag && Key(slot.number - 1) == key)
                return m_lines[slot.number - 1];
        }
    }

private:
    struct Slot {
        uint32_t tag = 0;     // the hash's upper half
        uint32_t number = 0;  // the key's index + 1; 0 for an empty slot
    };
    std::string_view Key(size_t index) const
    {
        const size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_text.size();
        return std::string_view(m_text).substr(m_starts[index], end - m_starts[index]);
    }
    void Rehash(size_t wanted)
    {
        size_t size = 64;
        while (size < wanted)
            size *= 2;
        std::vector<Slot> slots(size);
        for (const Slot& slot : m_slots) {
            if (slot.number == 0)
                continue;
            size_t i = std::hash<std::string_view>()(Key(slot.number - 1)) & (size - 1);
            while (slots[i].number != 0)
                i = (i + 1) & (size - 1);
            slots[i] = slot;
        }
        m_slots = std::move(slots);
    }
    std::vector<Slot> m_slots;
    std::string m_text;
    std::vector<size_t> m_starts;
    std::vector<int> m_lines;
};

// How the file's texts are written: the suite's own code page, or UTF-8 (a byte
// order mark, or the first line with bytes above ASCII being UTF-8, says so).
enum class ETextForm { eUnknown, eCodePage, eUtf8 };

}  // namespace

struct CPointCsvFile::SState {
    ~SState()
    {
        if (file)
            std::fclose(file);
    }
    std::FILE* file = nullptr;
    struct stat info {};
};

CPointCsvFile::CPointCsvFile() = default;
CPointCsvFile::~CPointCsvFile() = default;

BOOL CPointCsvFile::Open(const char* path, CString& error)
{
    m_state.reset();
    m_path = path ? path : "";
    UniqueFile file = OpenRegularFile(m_path.GetString(), error);
    if (!file)
        return FALSE;
    auto state = std::make_unique<SState>();
    if (::fstat(::fileno(file.get()), &state->info) != 0) {
        error = FileError(m_path.GetString(), errno);
        return FALSE;
    }
    state->file = file.release();
    m_state = std::move(state);
    return TRUE;
}

bool CPointCsvFile::Unchanged() const
{
    struct stat now {};
    if (!m_state || ::fstat(::fileno(m_state->file), &now) != 0)
        return false;
    const struct stat& was = m_state->info;
    return now.st_size == was.st_size && now.st_mtim.tv_sec == was.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == was.st_mtim.tv_nsec;
}

BOOL CPointCsvFile::ReadPoints(const SPointCsvTarget& target, bool checkKeys, const Take& take, CString& error,
                               const PointCsvProgress& progress, EFields fields)
{
    if (!m_state) {
        error = FileError(m_path.GetString(), EBADF);
        return FALSE;
    }
    std::FILE* file = m_state->file;
    std::rewind(file);
    const auto size = static_cast<unsigned long long>(std::max<off_t>(m_state->info.st_size, 0));
    CRecordReader reader(file);
    std::string record;
    std::string converted;
    ETextForm form = ETextForm::eUnknown;
    int formLine = 0;
    // The line each key came on, folded as the database folds its keys: the panel's
    // folded name (made once a run of its points), a line break (which no checked
    // name holds), the folded tag.
    CKeyLines keyLines;
    CString keyPanel;
    std::string keyPrefix;
    std::string key;
    SPointLineScratch scratch;
    const bool build = fields == EFields::eAll;
    std::unique_ptr<CKSPointRec> point;
    for (int first = 1;; first = reader.LinesRead() + 1) {
        const CRecordReader::EStatus status = reader.Next(record);
        if (status == CRecordReader::EStatus::eEnd)
            break;
        if (status == CRecordReader::EStatus::eError) {
            error = FileError(m_path.GetString(), reader.Error());
            error += " (read error after line " + CFieldCursor::Number(reader.LinesRead()) + ")";
            return FALSE;
        }
        CString reason;
        if (status == CRecordReader::EStatus::eTooLong) {
            reason.Format("is longer than %d bytes", static_cast<int>(kPointCsvMaxLine));
        } else if (first == 1) {
            // The header line is not examined, but a byte order mark before it says
            // how every text of the file is written.
            if (record.compare(0, 3, kUtf8Bom) == 0) {
                form = ETextForm::eUtf8;
                formLine = 1;
            }
        } else if (!record.empty()) {
            // An empty line holds no point.
            const std::string* line = &record;
            const bool printable = PrintableAscii(record);
            if (!printable && form != ETextForm::eCodePage && HasHighBytes(record)) {
                converted.clear();
                size_t at = 0;
                char32_t character = 0;
                const EUtf8Conversion result = GetFromUTF8(record.data(), record.size(), converted, at, character);
                if (form == ETextForm::eUnknown) {
                    // Bytes of the code page seldom make UTF-8 by chance: the first
                    // line that could be either decides for the file.
                    form = result == EUtf8Conversion::eBadSequence ? ETextForm::eCodePage : ETextForm::eUtf8;
                    formLine = first;
                }
                if (form == ETextForm::eUtf8) {
                    const int field = FirstFieldWhere(record, [at](size_t i, int) { return i >= at; });
                    if (result == EUtf8Conversion::eBadSequence)
                        reason.Format("field %d is not UTF-8, as line %d is", field, formLine);
                    else if (result == EUtf8Conversion::eNotHeld)
                        reason.Format("field %d holds the character U+%04X, which the project's code page does not "
                                      "hold",
                                      field, static_cast<unsigned>(character));
                    line = &converted;
                }
            }
            // A whole point is made anew for every line, so that nothing of one line
            // passes to the next. A point of keys alone has all of them set by every
            // line and is used again unless the taker kept it.
            if (!point || build)
                point = std::make_unique<CKSPointRec>();
            if (!reason.IsEmpty()) {
            } else if (const int field = printable ? 0 : FieldWithControlCharacter(*line)) {
                reason.Format("field %d holds a control character", field);
            } else if (ParseLine(*line, target, *point, reason, scratch, build) &&
                       (!target.check || target.check(*point, reason))) {
                int earlier = 0;
                if (checkKeys) {
                    if (keyPrefix.empty() || point->m_PanelName != keyPanel) {
                        keyPanel = point->m_PanelName;
                        keyPrefix = DaoFoldNoCase(keyPanel).str() + '\n';
                    }
                    key = keyPrefix;
                    key += DaoFoldNoCase(point->m_TagName).str();
                    earlier = keyLines.Insert(key, first);
                }
                if (earlier)
                    reason.Format("field 2 (Tagname) '%s' of the panel '%s' is on line %d already",
                                  point->m_TagName.GetString(), point->m_PanelName.GetString(), earlier);
                else if (take)
                    take(point, reason);
            }
        }
        if (!reason.IsEmpty()) {
            error.Format("%s: line %d: %s; nothing was imported", m_path.GetString(), first, reason.GetString());
            return FALSE;
        }
        if (progress)
            progress(reader.BytesRead(), size);
    }
    // The last line end, taken only by the read that found the end.
    if (progress)
        progress(reader.BytesRead(), size);
    return TRUE;
}

BOOL ReadPointCsv(const char* path, const SPointCsvTarget& target, std::vector<std::unique_ptr<CKSPointRec>>& points,
                  CString& error, const PointCsvProgress& progress)
{
    points.clear();
    CPointCsvFile file;
    if (!file.Open(path, error))
        return FALSE;
    std::vector<std::unique_ptr<CKSPointRec>> read;
    const auto keep = [&read](std::unique_ptr<CKSPointRec>& point, CString&) { read.push_back(std::move(point)); };
    if (!file.ReadPoints(target, true, keep, error, progress))
        return FALSE;
    points = std::move(read);
    return TRUE;
}

// CLogObject: one log record as the modules send it and the log viewer reads it,
// with its archive form and a decoder that never trusts a length from the wire.
#pragma once

#include "afx/afx.h"

#include <cstddef>
#include <vector>

class CLogObject : public CObject {
    DECLARE_SERIAL(CLogObject)
public:
    // Largest record accepted on the wire; anything longer is malformed.
    static constexpr size_t kMaxRecordBytes = 64 * 1024;
    // Column texts of the viewer's row: Date, Time, Level, Application, Message.
    enum class Column { Date = 0, Time, Level, Application, Message };
    static constexpr int kColumnCount = 5;

    CLogObject() = default;
    // A record stamped with the present local time.
    CLogObject(const char* message, LONG level, const char* application);

    BOOL IsClosing() const { return m_bClosing != 0; }
    void SetClosing() { m_bClosing = 1; }
    LONG GetLevel() const { return m_nLevel; }
    const CString& GetMessage() const { return m_strMessage; }
    const CString& GetApplication() const { return m_strApplication; }
    const COleDateTime& GetTime() const { return m_time; }
    void SetTime(const COleDateTime& time);
    // "dd/mm/yyyy hh:mm:ss", the record's time as the daily files show it.
    const char* GetTimeString() const { return m_strTime; }
    CString GetColumnText(Column column) const;

    // Closing flag (BYTE), level (LONG), time (COleDateTime), message, application.
    void Serialize(CArchive& ar) override;

    enum class DecodeResult { Complete, NeedMore, Malformed };
    // Reads one record from the front of a byte stream. Complete sets `consumed`;
    // NeedMore when the bytes end inside a record shorter than the limit;
    // Malformed for a record over kMaxRecordBytes or with impossible fields.
    static DecodeResult Decode(const BYTE* data, size_t size, CLogObject& record, size_t& consumed);
    // Appends the record's wire form.
    void Encode(std::vector<BYTE>& out) const;

private:
    void UpdateTimeString();

    BYTE m_bClosing = 0;
    LONG m_nLevel = 0;
    COleDateTime m_time;
    CString m_strMessage;
    CString m_strApplication;
    CString m_strTime;
};

// CCombuf: the byte buffer in which ports receive and send frames, with the check
// values, escaping and value conversions that frame protocols need.
#pragma once

#include "afx/afx.h"

// Variant type numbers that ConvertDataIntoBuffer knows.
enum : WORD {
    COMBUF_VT_I2 = 2,
    COMBUF_VT_I4 = 3,
    COMBUF_VT_R4 = 4,
    COMBUF_VT_R8 = 5,
    COMBUF_VT_BOOL = 11,
    COMBUF_VT_UI1 = 17,
};

class CCombuf : public CByteArray {
public:
    CCombuf() = default;
    CCombuf(const CCombuf& other) : CByteArray() { Copy(other); }
    ~CCombuf() override = default;

    CCombuf& operator=(const CCombuf& other);
    CCombuf& operator=(const CByteArray& other);
    // The bytes of the text, without its terminating zero.
    CCombuf& operator=(const char* text);
    CCombuf& operator+=(const char* text);
    CCombuf& operator+=(const CCombuf& other);
    CCombuf& operator+=(const CByteArray& other);
    CCombuf& operator+=(BYTE b);
    void Append(CByteArray& other) { *this += other; }

    // Bytes start to end inclusive (end -1: the last byte) into `out`.
    void GetDataSegment(CByteArray* out, int start, int end) const;

    // XOR of the bytes start to end inclusive (end -1: the last byte); 0 when start > end.
    BYTE XOR_CRC(int start, int end) const;
    // 16-bit polynomial check over start up to but not including end (end -1: the
    // buffer size); 0xFFFF when the range is empty.
    WORD Polynomial_LRC(WORD polynomial, int start, int end) const;
    static WORD Polynomial_LRC(CByteArray bytes, WORD polynomial);
    // Rotate-right-and-XOR check: whole buffer, from start, or start up to but not including end.
    BYTE ROR_XOR_CRC() const;
    BYTE ROR_XOR_CRC(int start) const;
    BYTE ROR_XOR_CRC(int start, int end) const;
    static BYTE ROR_XOR_CRC(CByteArray bytes);

    // Escape bytes before every marker in start up to but not including end (end -1:
    // the index of the last byte, which stays outside).
    void AddEscapeChars(BYTE marker, BYTE escape, int start, int end);
    // The buffer becomes `bytes` with an escape before every marker.
    void AddEscapeChars(CByteArray bytes, BYTE marker, BYTE escape);
    // Drops every escape byte in start up to but not including end (end -1 as above);
    // the byte after an escape is data.
    void RemoveEscapeChars(BYTE escape, int start, int end);
    void RemoveEscapeChars(CByteArray bytes, BYTE escape);

    // Converts the run of source-typed values from start (end -1: the buffer end) into
    // target-typed values in `out`; 0 for an unknown type code.
    int ConvertDataIntoBuffer(WORD sourceType, WORD targetType, CByteArray* out, int start, int end) const;
};

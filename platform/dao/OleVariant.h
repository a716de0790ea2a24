// COleVariant: the tagged value that carries key columns between records and rows:
// integers, reals, text (the suite's bytes), byte arrays, empty and null.
#pragma once

#include "afx/afx.h"

#include <vector>

using VARTYPE = unsigned short;
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000
};
constexpr VARTYPE VT_BSTRT = VT_BSTR;  // text in the suite's own bytes

struct CY {
    LONGLONG int64;  // value times 10,000
};

class COleVariant {
public:
    VARTYPE vt = VT_EMPTY;
    union {
        BYTE bVal;
        char cVal;
        SHORT iVal;
        USHORT uiVal;
        LONG lVal;
        ULONG ulVal;
        LONGLONG llVal;
        ULONGLONG ullVal;
        float fltVal;
        double dblVal;
        SHORT boolVal;
        double date;
        CY cyVal;
    };

    COleVariant() : llVal(0) {}
    COleVariant(const char* lpszSrc, VARTYPE vtSrc = VT_BSTRT);
    COleVariant(const CString& strSrc);
    COleVariant(BYTE nSrc) : vt(VT_UI1), llVal(0) { bVal = nSrc; }
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
    COleVariant(LONG lSrc, VARTYPE vtSrc = VT_I4);
    COleVariant(float fltSrc) : vt(VT_R4), llVal(0) { fltVal = fltSrc; }
    COleVariant(double dblSrc) : vt(VT_R8), llVal(0) { dblVal = dblSrc; }
    COleVariant(const CByteArray& arrSrc);
    COleVariant(const BYTE* pBytes, size_t nCount);  // a one-dimensional byte array

    COleVariant(const COleVariant&) = default;
    COleVariant(COleVariant&&) noexcept = default;
    COleVariant& operator=(const COleVariant&) = default;
    COleVariant& operator=(COleVariant&&) noexcept = default;
    COleVariant& operator=(const char* lpszSrc) { return *this = COleVariant(lpszSrc); }
    COleVariant& operator=(const CString& strSrc) { return *this = COleVariant(strSrc); }
    COleVariant& operator=(LONG lSrc) { return *this = COleVariant(lSrc); }

    void Clear();
    void SetNull() { Clear(); vt = VT_NULL; }
    void SetString(const char* pch, size_t nLength);
    // A one-dimensional byte array; keeps the value's storage when it can.
    void SetBytes(const BYTE* pBytes, size_t nCount);

    bool IsText() const { return vt == VT_BSTR; }
    bool IsByteArray() const { return vt == (VT_ARRAY | VT_UI1); }
    // The text of a VT_BSTR value (empty otherwise).
    const CString& GetText() const { return m_text; }
    // The bytes of a byte-array value (empty otherwise).
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    bool operator==(const COleVariant& other) const;
    bool operator!=(const COleVariant& other) const { return !(*this == other); }

private:
    CString m_text;
    std::vector<BYTE> m_bytes;
};

// Archive form: WORD type, then the value (text as a CString, arrays as a DWORD
// count and the bytes).
CArchive& operator<<(CArchive& ar, const COleVariant& var);
CArchive& operator>>(CArchive& ar, COleVariant& var);

inline void SerializeElements(CArchive& ar, COleVariant* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; ++i) {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}

// COleVariant.
#include "OleVariant.h"

#include <cstring>

// Holds one value of varying type, compares two of them and moves them through an archive. The
// type tag vt decides which member counts: m_text for strings, m_bytes for byte arrays, a numeric
// member otherwise. Code that changes the type also resets the other storage, because equality for
// most integer types looks at the whole of llVal. The two archive operators must keep the same
// layout, type first and then the value.
COleVariant::COleVariant(const char* lpszSrc, VARTYPE vtSrc) : vt(VT_BSTR), llVal(0), m_text(lpszSrc)
{
    (void)vtSrc;
}

COleVariant::COleVariant(const CString& strSrc) : vt(VT_BSTR), llVal(0), m_text(strSrc) {}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) : vt(vtSrc == VT_BOOL ? VT_BOOL : VT_I2), llVal(0)
{
    // True is stored as -1, the VARIANT convention, so a source of 5 with VT_BOOL becomes -1. Any
    // requested type other than VT_BOOL gives VT_I2.
    iVal = vt == VT_BOOL ? static_cast<SHORT>(nSrc ? -1 : 0) : nSrc;
}

COleVariant::COleVariant(LONG lSrc, VARTYPE vtSrc) : vt(VT_I4), llVal(0)
{
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = static_cast<SHORT>(lSrc ? -1 : 0);
    } else if (vtSrc == VT_I2) {
        vt = VT_I2;
        // Keeps the low 16 bits only: 70000 becomes 4464.
        iVal = static_cast<SHORT>(lSrc);
    } else {
        lVal = lSrc;
    }
}

COleVariant::COleVariant(const CByteArray& arrSrc) : COleVariant(arrSrc.GetData(), static_cast<size_t>(arrSrc.GetSize())) {}

COleVariant::COleVariant(const BYTE* pBytes, size_t nCount) : vt(VT_ARRAY | VT_UI1), llVal(0)
{
    if (pBytes && nCount)
        m_bytes.assign(pBytes, pBytes + nCount);
}

void COleVariant::Clear()
{
    vt = VT_EMPTY;
    llVal = 0;
    m_text.Empty();
    m_bytes.clear();
}

void COleVariant::SetString(const char* pch, size_t nLength)
{
    vt = VT_BSTR;
    llVal = 0;
    m_bytes.clear();
    // The length is explicit, so zero bytes inside the text are kept. A null pointer gives an
    // empty text whatever the length.
    m_text.str().assign(pch ? pch : "", pch ? nLength : 0);
}

void COleVariant::SetBytes(const BYTE* pBytes, size_t nCount)
{
    vt = VT_ARRAY | VT_UI1;
    llVal = 0;
    m_text.Empty();
    if (pBytes && nCount)
        m_bytes.assign(pBytes, pBytes + nCount);
    else
        m_bytes.clear();
}

bool COleVariant::operator==(const COleVariant& other) const
{
    // No conversion takes place: a VT_I2 of 3 differs from a VT_I4 of 3.
    if (vt != other.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        // Two nulls are equal here, unlike in SQL.
        return true;
    case VT_BSTR:
        return m_text == other.m_text;
    case VT_ARRAY | VT_UI1:
        return m_bytes == other.m_bytes;
    case VT_R4:
        return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
        return dblVal == other.dblVal;
    default:
        return llVal == other.llVal;
    }
}

CArchive& operator<<(CArchive& ar, const COleVariant& var)
{
    ar << static_cast<WORD>(var.vt);
    switch (var.vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BSTR:
        ar << var.GetText();
        break;
    case VT_ARRAY | VT_UI1:
        // The count goes first, as the reader needs it to know where the bytes end.
        ar << static_cast<DWORD>(var.GetBytes().size());
        ar.Write(var.GetBytes().data(), static_cast<UINT>(var.GetBytes().size()));
        break;
    case VT_UI1:
    case VT_I1:
        ar << var.bVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        ar << var.iVal;
        break;
    case VT_R4:
        ar << var.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        ar << var.dblVal;
        break;
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        ar << var.llVal;
        break;
    default:
        ar << var.lVal;
        break;
    }
    return ar;
}

CArchive& operator>>(CArchive& ar, COleVariant& var)
{
    WORD type = 0;
    ar >> type;
    // Leaves the tag at VT_EMPTY and llVal at zero, so a narrow value read below has no old bits
    // beside it.
    var.Clear();
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BSTR: {
        CString text;
        ar >> text;
        var = COleVariant(text);
        break;
    }
    case VT_ARRAY | VT_UI1: {
        DWORD count = 0;
        ar >> count;
        std::vector<BYTE> bytes;
        // Read in slices so that a damaged count cannot reserve more than the archive holds.
        while (bytes.size() < count) {
            size_t old = bytes.size();
            // A count of 150000 is read as 65536, 65536 and 18928 bytes.
            size_t n = std::min<size_t>(65536, count - old);
            bytes.resize(old + n);
            ar.ReadExact(bytes.data() + old, n);
        }
        var = COleVariant(bytes.data(), bytes.size());
        break;
    }
    case VT_UI1:
    case VT_I1:
        ar >> var.bVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        ar >> var.iVal;
        break;
    case VT_R4:
        ar >> var.fltVal;
        break;
    case VT_R8:
    case VT_DATE:
        ar >> var.dblVal;
        break;
    case VT_CY:
    case VT_I8:
    case VT_UI8:
        ar >> var.llVal;
        break;
    default:
        ar >> var.lVal;
        break;
    }
    // Set last, because the numeric branches fill in only the value. If one of their reads throws,
    // the variant stays VT_EMPTY.
    var.vt = type;
    return ar;
}

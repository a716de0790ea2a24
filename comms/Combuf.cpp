// CCombuf: filling, check values, escaping and value conversion of frame bytes.
// Ranges are clamped to the buffer so that a bad index from a driver never reads
// outside it; inside the buffer every range convention is kept as documented.
#include "Combuf.h"

#include "toolmere/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// [first, last) inside [0, size).
struct Span {
    int first;
    int last;
};

// Clamping last against the already clamped first turns a reversed range into an empty one. With
// size 10, (-3, 20) becomes [0, 10) and (7, 4) becomes [7, 7).
Span Clamp(int first, int last, int size)
{
    first = std::clamp(first, 0, size);
    last = std::clamp(last, first, size);
    return {first, last};
}

// Bit 0 re-enters as bit 7, so 0x03 becomes 0x81.
BYTE RotateRight(BYTE c) { return static_cast<BYTE>((c >> 1) | ((c & 1) << 7)); }

// Rotating before each XOR makes the result depend on byte order: 01 02 gives 0x82, while 02 01
// gives 0x00. An empty span gives 0.
BYTE RorXor(const BYTE* data, Span span)
{
    BYTE c = 0;
    for (int i = span.first; i < span.last; ++i)
        c = static_cast<BYTE>(RotateRight(c) ^ data[i]);
    return c;
}

// The register shifts as a signed 16-bit value: bit 15 keeps its value. Panels and
// drivers compute the same, so the arithmetic shift stays.
WORD PolynomialCheck(const BYTE* data, Span span, WORD polynomial)
{
    if (span.first >= span.last)
        return 0xFFFF;
    WORD r = 0xFFFF;
    for (int i = span.first; i < span.last; ++i) {
        r ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Copying bit 15 back in makes 0xFFFF shift to 0xFFFF, where a plain logical shift
            // would give 0x7FFF and so a different check value.
            const WORD shifted = static_cast<WORD>((r >> 1) | (r & 0x8000));
            // The test reads the bit shifted out, so r must still hold its old value here; that is
            // why the shift went into its own variable.
            r = (r & 1) ? static_cast<WORD>(shifted ^ polynomial) : shifted;
        }
    }
    return r;
}

// Only bytes equal to marker get a prefix. When marker and escape are the same value, say 10, the
// bytes 41 10 42 become 41 10 10 42, and Unescaped turns them back.
std::vector<BYTE> Escaped(const BYTE* data, Span span, BYTE marker, BYTE escape)
{
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<size_t>(span.last - span.first) + 8);
    for (int i = span.first; i < span.last; ++i) {
        if (data[i] == marker)
            bytes.push_back(escape);
        bytes.push_back(data[i]);
    }
    return bytes;
}

std::vector<BYTE> Unescaped(const BYTE* data, Span span, BYTE escape)
{
    std::vector<BYTE> bytes;
    bytes.reserve(static_cast<size_t>(span.last - span.first));
    for (int i = span.first; i < span.last; ++i) {
        // The byte after an escape is copied without being tested, so a doubled escape yields one
        // data byte. The bound check keeps an escape at the end of the span from reading past it.
        if (data[i] == escape) {
            if (++i >= span.last)
                break;
        }
        bytes.push_back(data[i]);
    }
    return bytes;
}

// The bytes come in their own vector, so target may be the very array they were computed from. An
// empty vector may have a null data pointer, which must not reach memcpy.
void Assign(CByteArray& target, const std::vector<BYTE>& bytes)
{
    target.SetSize(static_cast<INT_PTR>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(target.GetData(), bytes.data(), bytes.size());
}

// Replaces [span) of the buffer with `middle`, keeping what lies before and after.
void Splice(CByteArray& buffer, Span span, const std::vector<BYTE>& middle)
{
    // This pointer refers to the array that is about to be replaced, so the whole result is
    // assembled in a vector before Assign resizes the buffer.
    const BYTE* data = buffer.GetData();
    std::vector<BYTE> bytes(data, data + span.first);
    bytes.insert(bytes.end(), middle.begin(), middle.end());
    bytes.insert(bytes.end(), data + span.last, data + buffer.GetSize());
    Assign(buffer, bytes);
}

// ---- value conversion -------------------------------------------------------

int ElementSize(WORD type)
{
    // Zero marks an unknown type; ConvertDataIntoBuffer must reject it before dividing by the
    // size. A BOOL element takes four bytes although only its first carries the value.
    switch (type) {
    case COMBUF_VT_I2: return 2;
    case COMBUF_VT_I4:
    case COMBUF_VT_R4:
    case COMBUF_VT_BOOL: return 4;
    case COMBUF_VT_R8: return 8;
    case COMBUF_VT_UI1: return 1;
    default: return 0;
    }
}

// One value between the two types: integers exactly, floating values as double.
struct Value {
    // Tells which of the two members below holds the value; the other stays 0.
    bool floating = false;
    long long integer = 0;
    double real = 0;
};

// The caller guarantees that a whole element lies at this index; ConvertDataIntoBuffer does so by
// counting complete elements only.
Value ReadElement(WORD type, const CByteArray& bytes, int at)
{
    Value v;
    switch (type) {
    case COMBUF_VT_I2: v.integer = ByteArrayToShort(bytes, at); break;
    case COMBUF_VT_I4: v.integer = ByteArrayToLong(bytes, at); break;
    case COMBUF_VT_R4: v.floating = true; v.real = ByteArrayToFloat(bytes, at); break;
    case COMBUF_VT_R8: v.floating = true; v.real = ByteArrayToDouble(bytes, at); break;
    // True becomes -1, so it turns into all one bits in an integer target and -1.0 in a floating
    // one.
    case COMBUF_VT_BOOL: v.integer = ByteArrayToChar(bytes, at) ? -1 : 0; break;  // one byte of the element
    case COMBUF_VT_UI1: v.integer = static_cast<BYTE>(ByteArrayToChar(bytes, at)); break;
    }
    return v;
}

// Floating values truncate toward zero; every integer keeps its low 32 bits
// (narrower targets then drop more).
DWORD LowBits(const Value& v)
{
    if (!v.floating)
        return static_cast<DWORD>(static_cast<unsigned long long>(v.integer));
    // NaN and the infinities have no integer value, and casting them would be undefined, so they
    // become 0.
    if (!std::isfinite(v.real))
        return 0;
    // Reducing modulo 2^32 first keeps the cast in range, as an out-of-range cast from double is
    // undefined. For -1.5, trunc gives -1, adding 2^32 gives 4294967295, and WriteElement stores
    // that as -1 in an I4.
    double t = std::fmod(std::trunc(v.real), 4294967296.0);
    if (t < 0)
        t += 4294967296.0;
    return static_cast<DWORD>(t);
}

double AsDouble(const Value& v) { return v.floating ? v.real : static_cast<double>(v.integer); }

// Appends one element of the target type.
void WriteElement(WORD type, CByteArray& out, const Value& v)
{
    switch (type) {
    // Only the low 16 bits survive: 70000 is stored as 4464.
    case COMBUF_VT_I2: ShortToByteArray(static_cast<short>(static_cast<WORD>(LowBits(v))), out); break;
    case COMBUF_VT_I4: LongToByteArray(static_cast<LONG>(LowBits(v)), out); break;
    case COMBUF_VT_R4: FloatToByteArray(static_cast<float>(AsDouble(v)), out); break;
    case COMBUF_VT_R8: DoubleToByteArray(AsDouble(v), out); break;
    case COMBUF_VT_BOOL:  // one byte, in the first place of the element
        LongToByteArray(AsDouble(v) != 0 ? 0xFF : 0x00, out);
        break;
    case COMBUF_VT_UI1: out.Add(static_cast<BYTE>(LowBits(v))); break;
    }
}

}  // namespace

// ---- filling ----------------------------------------------------------------

CCombuf& CCombuf::operator=(const CCombuf& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

CCombuf& CCombuf::operator=(const CByteArray& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

// The buffer is emptied before the text is read, so text must not point into this buffer. A null
// text leaves it empty.
CCombuf& CCombuf::operator=(const char* text)
{
    RemoveAll();
    return *this += text;
}

CCombuf& CCombuf::operator+=(const char* text)
{
    for (; text && *text; ++text)
        Add(static_cast<BYTE>(*text));
    return *this;
}

// The cast selects the CByteArray overload; without it this operator would call itself endlessly.
CCombuf& CCombuf::operator+=(const CCombuf& other) { return *this += static_cast<const CByteArray&>(other); }

CCombuf& CCombuf::operator+=(const CByteArray& other)
{
    // The qualified name is needed because CCombuf::Append hides the base method and itself calls
    // this operator.
    CArray<BYTE, BYTE>::Append(other);
    return *this;
}

CCombuf& CCombuf::operator+=(BYTE b)
{
    Add(b);
    return *this;
}

void CCombuf::GetDataSegment(CByteArray* out, int start, int end) const
{
    if (!out)
        return;
    const int size = static_cast<int>(GetSize());
    // The inclusive end becomes exclusive by adding 1: start 2 and end 4 select bytes 2, 3 and 4.
    const Span span = Clamp(start, end == -1 ? size : end + 1, size);
    // The bytes are copied out first, so out may be this same buffer.
    std::vector<BYTE> bytes(GetData() + span.first, GetData() + span.last);
    Assign(*out, bytes);
}

// ---- checks -----------------------------------------------------------------

BYTE CCombuf::XOR_CRC(int start, int end) const
{
    const int size = static_cast<int>(GetSize());
    const Span span = Clamp(start, end == -1 ? size : end + 1, size);
    BYTE c = 0;
    for (int i = span.first; i < span.last; ++i)
        c ^= GetData()[i];
    return c;
}

WORD CCombuf::Polynomial_LRC(WORD polynomial, int start, int end) const
{
    const int size = static_cast<int>(GetSize());
    // End is exclusive here, unlike in XOR_CRC: for an 8-byte frame with its check in the last two
    // bytes, start 0 and end 6 cover the rest.
    if (start >= (end == -1 ? size : end))
        return 0xFFFF;
    return PolynomialCheck(GetData(), Clamp(start, end == -1 ? size : end, size), polynomial);
}

WORD CCombuf::Polynomial_LRC(CByteArray bytes, WORD polynomial)
{
    return PolynomialCheck(bytes.GetData(), Span{0, static_cast<int>(bytes.GetSize())}, polynomial);
}

BYTE CCombuf::ROR_XOR_CRC() const { return ROR_XOR_CRC(0); }
BYTE CCombuf::ROR_XOR_CRC(int start) const { return ROR_XOR_CRC(start, static_cast<int>(GetSize())); }

// An end of -1 has no special meaning in this overload: it clamps to an empty span and gives 0.
BYTE CCombuf::ROR_XOR_CRC(int start, int end) const
{
    return RorXor(GetData(), Clamp(start, end, static_cast<int>(GetSize())));
}

BYTE CCombuf::ROR_XOR_CRC(CByteArray bytes)
{
    return RorXor(bytes.GetData(), Span{0, static_cast<int>(bytes.GetSize())});
}

// ---- escaping ---------------------------------------------------------------

void CCombuf::AddEscapeChars(BYTE marker, BYTE escape, int start, int end)
{
    const int size = static_cast<int>(GetSize());
    // With end -1 the last byte stays out of the span, so a closing marker is not escaped. With
    // marker and escape both 10, 02 10 41 10 becomes 02 10 10 41 10.
    const Span span = Clamp(start, end == -1 ? size - 1 : end, size);
    Splice(*this, span, Escaped(GetData(), span, marker, escape));
}

void CCombuf::AddEscapeChars(CByteArray bytes, BYTE marker, BYTE escape)
{
    Assign(*this, Escaped(bytes.GetData(), Span{0, static_cast<int>(bytes.GetSize())}, marker, escape));
}

void CCombuf::RemoveEscapeChars(BYTE escape, int start, int end)
{
    const int size = static_cast<int>(GetSize());
    const Span span = Clamp(start, end == -1 ? size - 1 : end, size);
    // Unescaped has finished reading the buffer before Splice changes it.
    Splice(*this, span, Unescaped(GetData(), span, escape));
}

// A trailing escape with nothing after it is dropped.
void CCombuf::RemoveEscapeChars(CByteArray bytes, BYTE escape)
{
    Assign(*this, Unescaped(bytes.GetData(), Span{0, static_cast<int>(bytes.GetSize())}, escape));
}

// ---- conversion -------------------------------------------------------------

int CCombuf::ConvertDataIntoBuffer(WORD sourceType, WORD targetType, CByteArray* out, int start, int end) const
{
    const int sourceSize = ElementSize(sourceType);
    const int targetSize = ElementSize(targetType);
    // On this failure out keeps its old content.
    if (sourceSize == 0 || targetSize == 0 || !out)
        return 0;
    const int size = static_cast<int>(GetSize());
    const Span span = Clamp(start, end == -1 ? size : end, size);
    // Bytes left over after the last whole element are ignored: 7 bytes of I2 give 3 values.
    const int count = (span.last - span.first) / sourceSize;

    CByteArray target;
    target.SetSize(0, static_cast<INT_PTR>(count) * targetSize);
    for (int i = 0; i < count; ++i)
        WriteElement(targetType, target, ReadElement(sourceType, *this, span.first + i * sourceSize));
    // Filling a separate array lets out be this buffer, which the loop still reads. A range
    // without a whole element empties out and still returns 1.
    out->Copy(target);
    return 1;
}

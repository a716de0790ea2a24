// The out-of-line packing primitives: packed string, long byte block, the text of
// an unresolved reference.
#include "PackPrimitives.h"

// Writes and reads length-prefixed strings and byte blocks, where a read that comes up short
// throws an end-of-file exception instead of returning partial data. Strings use a two-byte count,
// while blocks use a count that widens when needed, so the two forms are not interchangeable.
void ReadExact(CFile& file, void* buffer, UINT count)
{
    if (file.Read(buffer, count) != count)
        AfxThrowFileException(CFileException::endOfFile);
}

void SkipBytes(CFile& file, ULONGLONG count)
{
    // Seeking past the end need not fail by itself, so a damaged count is caught here before the
    // position moves.
    if (count > file.GetLength() - file.GetPosition())
        AfxThrowFileException(CFileException::endOfFile);
    file.Seek(static_cast<LONGLONG>(count), CFile::current);
}

void PackString(CFile& file, const CString& text)
{
    // The count is a WORD, so a text of 70000 characters goes out as its first 65535.
    const int length = text.GetLength() > 0xFFFF ? 0xFFFF : text.GetLength();
    const WORD count = static_cast<WORD>(length);
    file.Write(&count, sizeof count);
    file.Write(text.GetString(), count);
}

CString UnPackString(CFile& file)
{
    WORD count = 0;
    ReadExact(file, &count, sizeof count);
    CString bytes;
    char* buffer = bytes.GetBuffer(count);
    ReadExact(file, buffer, count);
    // The length is given explicitly because the bytes may contain zeros, at which a search for
    // the terminator would stop; the zeros are removed afterwards.
    bytes.ReleaseBuffer(count);
    bytes.Remove('\0');
    return bytes;
}

void PackLength(CFile& file, DWORD length)
{
    // 0xFFFF is kept as the escape: 65534 takes two bytes, while 65535 takes six, the escape and
    // then the full DWORD.
    if (length < 0xFFFF) {
        const WORD count = static_cast<WORD>(length);
        file.Write(&count, sizeof count);
        return;
    }
    const WORD escape = 0xFFFF;
    file.Write(&escape, sizeof escape);
    file.Write(&length, sizeof length);
}

DWORD UnPackLength(CFile& file)
{
    WORD count = 0;
    ReadExact(file, &count, sizeof count);
    if (count < 0xFFFF)
        return count;
    DWORD length = 0;
    ReadExact(file, &length, sizeof length);
    return length;
}

void PackBytes(CFile& file, const BYTE* data, DWORD length)
{
    PackLength(file, length);
    if (length)
        file.Write(data, length);
}

void UnPackBytes(CFile& file, CByteArray& data)
{
    const DWORD length = UnPackLength(file);
    // A damaged count must not make us allocate more than the file can hold.
    if (length > file.GetLength() - file.GetPosition())
        AfxThrowFileException(CFileException::endOfFile);
    data.SetSize(static_cast<INT_PTR>(length));
    if (length)
        ReadExact(file, data.GetData(), length);
}

CString UnresolvedRecIDText(const SRecID& id)
{
    CString text;
    // Fixed widths keep number and kind separable: number 42 of kind 3 gives "000000004200003".
    text.Format("%010u%05u", static_cast<unsigned>(id.m_Id), static_cast<unsigned>(static_cast<WORD>(id.m_Type)));
    return text;
}

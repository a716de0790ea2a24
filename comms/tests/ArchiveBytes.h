// Helpers of the communications tests: an object's archive bytes and reading them back,
// byte arrays to and from vectors.
#pragma once

#include "afx/afx.h"

#include <vector>

namespace commstest {

using Bytes = std::vector<BYTE>;

template <class Fn>
Bytes Store(Fn fn)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fn(ar);
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

template <class Fn>
void Load(Bytes bytes, Fn fn)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    fn(ar);
}

// True when running fn throws one of the class library's exceptions.
template <class Fn>
bool ThrowsLibraryException(Fn fn)
{
    try {
        fn();
    } catch (CException* e) {
        e->Delete();
        return true;
    }
    return false;
}

inline Bytes Of(const CByteArray& array) { return Bytes(array.GetData(), array.GetData() + array.GetSize()); }

inline CByteArray Array(const Bytes& bytes)
{
    CByteArray array;
    for (BYTE b : bytes)
        array.Add(b);
    return array;
}

inline void PutLong(Bytes& bytes, LONG v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<BYTE>(static_cast<DWORD>(v) >> (8 * i)));
}

}  // namespace commstest

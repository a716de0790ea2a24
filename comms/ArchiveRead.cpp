// Bounded reading of counted byte runs.
#include "ArchiveRead.h"

#include <algorithm>

namespace wirekit {

void ReadCountedBytes(CArchive& ar, size_t count, CByteArray& bytes)
{
    constexpr size_t kStep = 64 * 1024;
    bytes.RemoveAll();
    size_t done = 0;
    while (done < count) {
        // A count of 150000 is read as steps of 65536, 65536 and 18928 bytes, and a count of 0
        // just leaves the array empty.
        const size_t step = std::min(kStep, count - done);
        bytes.SetSize(static_cast<INT_PTR>(done + step));
        ar.ReadExact(bytes.GetData() + done, step);
        done += step;
    }
}

}  // namespace wirekit

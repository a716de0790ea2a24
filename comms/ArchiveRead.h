// Reading counted byte runs from an archive without trusting the count: the bytes
// arrive in bounded steps, so a corrupt count ends in an end-of-file exception
// before anything larger than the data read has been allocated.
#pragma once

#include "afx/afx.h"

namespace wirekit {

void ReadCountedBytes(CArchive& ar, size_t count, CByteArray& bytes);

}  // namespace wirekit

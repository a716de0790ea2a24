// What one upload may bring from a panel, over either link: a panel holds at most
// sixteen packed files with their indexes and a few protocol files, so a panel that
// sends more, or never ends, is stopped instead of filling the disk or holding the host.
#pragma once

#include <cstddef>

struct SUploadBounds {
    size_t files = 64;
    size_t bytes = 64u * 1024 * 1024;
    int ms = 30 * 60 * 1000;
};

// The bounds every upload follows (tests narrow them).
inline SUploadBounds& UploadBounds()
{
    static SUploadBounds bounds;
    return bounds;
}

// Writing log records to a non-blocking socket, shared by the modules' sender and
// the log viewer: the bytes go out whole or the connection counts as lost.
#pragma once

#include "afx/Types.h"

#include <chrono>
#include <cstddef>

// Sends every byte. It waits for room at most stallMs at a time and never past
// `deadline`; false when the peer is gone or stalled that long.
bool SendLogBytes(int fd, const BYTE* data, size_t size, int stallMs,
                  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

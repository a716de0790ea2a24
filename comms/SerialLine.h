// The line settings of a serial device as this system knows them, applied to and
// read back from a terminal device through termios2 (so that rates outside the
// standard list can be asked for exactly).
#pragma once

#include "afx/afx.h"

namespace SerialLine {

enum class Parity { None, Even, Odd, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class RtsMode { Disable, Enable, Handshake, Toggle };
enum class DtrMode { Disable, Enable, Handshake };

struct Settings {
    DWORD baud = 9600;
    bool parityCheck = false;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    int dataBits = 8;
    bool ctsFlow = false;  // output waits for CTS (the kernel then drives RTS too)
};

// What went wrong in Apply: errno of a failed call, or the id of a text that names
// a setting the device cannot take (errno then EINVAL).
struct Failure {
    int error = 0;
    UINT textId = 0;
};

// Applies raw mode with these settings; false fills `failure`.
bool Apply(int fd, const Settings& settings, Failure& failure);
// The settings the device holds now; false on a failed read (errno set).
bool Read(int fd, Settings& settings);

// Modem control lines: set or clear RTS or DTR. False with errno; ENOTTY means the
// device has no such lines (a pseudo-terminal).
bool SetLine(int fd, bool rts, bool raise);
// The state of RTS or DTR; false with errno.
bool GetLine(int fd, bool rts, bool& raised);
bool SetBreak(int fd, bool on);
// Suspends (false) or resumes (true) output as if XOFF or XON had come.
bool FlowControlOutput(int fd, bool resume);
// Discards both queues.
bool Purge(int fd);

// The kernel's RS-485 mode: RTS is raised while the device sends and dropped after
// the last byte left. False with errno when the device has no such mode.
bool SetRtsOnSend(int fd, bool on);
// Whether the device runs RS-485 mode now; false with errno when it cannot say.
bool GetRtsOnSend(int fd, bool& on);

}  // namespace SerialLine

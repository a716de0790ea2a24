// SerialFace: puts a SerialPanel on a serial line: a pseudo-terminal it makes
// itself or a serial device. It gathers the host's frames, paces both directions
// at the line time of the given baud rate and writes every frame to a capture file.
#pragma once

#include "SerialPanel.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace panelsim {

struct LineOptions {
    // A serial device to open; empty: make a pseudo-terminal pair.
    std::string device;
    // The line rate; on a pseudo-terminal the face keeps the line time of this rate.
    unsigned baud = 19200;
    bool paced = false;
    // Every frame in hex, one line each ("RX" from the host, "TX" to it); empty: none.
    std::string capture;
};

class SerialFace {
public:
    SerialFace(SerialPanel& panel, LineOptions options);
    ~SerialFace();
    SerialFace(const SerialFace&) = delete;
    SerialFace& operator=(const SerialFace&) = delete;

    // Opens the line; false with the reason in `error`.
    bool Open(std::string& error);
    // The device the host opens: the pseudo-terminal's slave, or the device itself.
    const std::string& HostDevice() const { return m_hostDevice; }
    // Serves frames until `stop` is set.
    void Run(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;

    bool OpenPty(std::string& error);
    bool OpenDevice(std::string& error);
    void Received(const std::uint8_t* bytes, size_t count);
    void Send(const Bytes& reply);
    void Capture(const char* direction, const Bytes& frame);
    // The line time of `count` bytes: ten bit times each (start, 8 data, stop).
    Clock::duration LineTime(size_t count) const;
    void WaitUntil(Clock::time_point when) const;

    SerialPanel& m_panel;
    LineOptions m_options;
    int m_fd = -1;
    int m_keepSlave = -1;
    std::string m_hostDevice;
    std::FILE* m_capture = nullptr;
    Bytes m_pending;
    Clock::time_point m_pendingSince{};
    // When the line is free again in each direction.
    Clock::time_point m_rxFree{};
    Clock::time_point m_txFree{};
};

}  // namespace panelsim

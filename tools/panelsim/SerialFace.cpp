// The serial line of the stand-in panel: a pseudo-terminal (or a device) in raw
// mode, frames gathered from the byte stream, replies paced at the line's rate.
#include "SerialFace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace panelsim {

namespace {

// Bytes of a frame that stop coming are dropped after this long: the host purges
// its line and sends the frame again.
constexpr auto kPartialFrameLimit = std::chrono::milliseconds(500);

speed_t SpeedOf(unsigned baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

bool MakeRaw(int fd, speed_t speed)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    if (speed != 0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

SerialFace::SerialFace(SerialPanel& panel, LineOptions options) : m_panel(panel), m_options(std::move(options)) {}

SerialFace::~SerialFace()
{
    if (m_capture != nullptr)
        std::fclose(m_capture);
    if (m_keepSlave >= 0)
        ::close(m_keepSlave);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SerialFace::Open(std::string& error)
{
    if (!m_options.capture.empty()) {
        m_capture = std::fopen(m_options.capture.c_str(), "w");
        if (m_capture == nullptr) {
            error = "cannot write the capture file " + m_options.capture + ": " + std::strerror(errno);
            return false;
        }
    }
    return m_options.device.empty() ? OpenPty(error) : OpenDevice(error);
}

bool SerialFace::OpenPty(std::string& error)
{
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    m_hostDevice = ::ptsname(m_fd);
    // Holding the slave open keeps the line up while the host closes and reopens it;
    // raw mode from the start means nothing the panel sends is echoed back.
    m_keepSlave = ::open(m_hostDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_keepSlave < 0 || !MakeRaw(m_keepSlave, SpeedOf(m_options.baud))) {
        error = "cannot set up " + m_hostDevice + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SerialFace::OpenDevice(std::string& error)
{
    const speed_t speed = SpeedOf(m_options.baud);
    if (speed == 0) {
        error = "the device cannot run at " + std::to_string(m_options.baud) + " baud";
        return false;
    }
    m_fd = ::open(m_options.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 || !MakeRaw(m_fd, speed)) {
        error = "cannot open " + m_options.device + ": " + std::strerror(errno);
        return false;
    }
    // A real line keeps its own time.
    m_options.paced = false;
    m_hostDevice = m_options.device;
    return true;
}

SerialFace::Clock::duration SerialFace::LineTime(size_t count) const
{
    if (!m_options.paced || m_options.baud == 0)
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000ULL / m_options.baud) *
                                                        count);
}

void SerialFace::WaitUntil(Clock::time_point when) const
{
    while (Clock::now() < when)
        std::this_thread::sleep_until(when);
}

void SerialFace::Capture(const char* direction, const Bytes& frame)
{
    if (m_capture == nullptr)
        return;
    std::fputs(direction, m_capture);
    for (std::uint8_t b : frame)
        std::fprintf(m_capture, " %02X", b);
    std::fputc('\n', m_capture);
    std::fflush(m_capture);
}

// The reply goes out once the frame it answers is in and its own bytes have had
// their line time: one wait per exchange, so the stand-in's own wake-up delay is
// paid once, as a real line pays none.
void SerialFace::Send(const Bytes& reply)
{
    if (reply.empty())
        return;
    m_txFree = std::max({Clock::now(), m_txFree, m_rxFree}) + LineTime(reply.size());
    WaitUntil(m_txFree);
    Capture("TX", reply);
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::write(m_fd, reply.data() + sent, reply.size() - sent);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

// Bytes as they come off the line; each whole frame goes to the panel once its
// last byte would have arrived at the line's rate.
void SerialFace::Received(const std::uint8_t* bytes, size_t count)
{
    const Clock::time_point now = Clock::now();
    m_rxFree = std::max(now, m_rxFree) + LineTime(count);
    for (size_t i = 0; i < count; ++i) {
        if (m_pending.empty() && bytes[i] != 0x10)
            continue;  // not the start of a frame
        if (m_pending.empty())
            m_pendingSince = now;
        m_pending.push_back(bytes[i]);
        const size_t length = FrameLength(m_pending);
        if (length == 0 || m_pending.size() < length)
            continue;
        Capture("RX", m_pending);
        Send(m_panel.Handle(m_pending));
        m_pending.clear();
    }
}

void SerialFace::Run(const std::atomic<bool>& stop)
{
    std::uint8_t buffer[4096];
    while (!stop) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (!m_pending.empty() && Clock::now() - m_pendingSince > kPartialFrameLimit)
            m_pending.clear();
        if (ready <= 0 || (p.revents & POLLIN) == 0) {
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
            Received(buffer, static_cast<size_t>(n));
    }
}

}  // namespace panelsim

// SendLogBytes: all of a buffer through a non-blocking socket, with bounded waits.
#include "LogWire.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

// Sends first and polls only when the socket is full, so stallMs limits each wait, not the whole
// call. After false, part of the data may be out, so the connection can't be reused.
bool SendLogBytes(int fd, const BYTE* data, size_t size, int stallMs, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    size_t sent = 0;
    while (sent < size) {
        // Without MSG_NOSIGNAL, a peer that has gone could end the process through SIGPIPE.
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        long long wait = stallMs;
        // With stallMs 2000 and 300 ms left, wait becomes 300.
        if (deadline != steady_clock::time_point::max())
            wait = std::min(wait, static_cast<long long>(duration_cast<milliseconds>(deadline - steady_clock::now()).count()));
        pollfd pfd{fd, POLLOUT, 0};
        // A negative timeout would make poll wait forever, so a passed deadline fails first.
        if (wait <= 0 || poll(&pfd, 1, static_cast<int>(wait)) <= 0 || (pfd.revents & (POLLERR | POLLHUP)))
            return false;
    }
    return true;
}

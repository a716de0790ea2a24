// Serial line settings over termios2. Kept apart because the kernel's termios2
// header and the C library's <termios.h> cannot meet in one file.
#include "comms/SerialLine.h"

#include <asm/termbits.h>
#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace SerialLine {
namespace {

// The rates the kernel names; others go through BOTHER and must read back exactly.
struct NamedRate {
    // Bits per second, as the settings carry it.
    DWORD rate;
    // The kernel's constant for that rate, stored in the CBAUD bits of c_cflag.
    unsigned int code;
};
// Searched in both directions, by CodeOfRate when setting and by RateOfCode when reading, so one
// entry serves both.
const NamedRate kNamedRates[] = {
    {110, B110},       {300, B300},       {600, B600},     {1200, B1200},   {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200}, {230400, B230400},
};

// 9600 gives B9600, while 250000 is not in the table and gives BOTHER, which tells the kernel to
// take the rate from c_ospeed.
unsigned int CodeOfRate(DWORD rate)
{
    for (const NamedRate& named : kNamedRates)
        if (named.rate == rate)
            return named.code;
    return BOTHER;
}

// The reverse of CodeOfRate. For BOTHER, or a kernel constant that the table lacks, the numeric
// speed reported by the kernel is the answer.
DWORD RateOfCode(unsigned int code, DWORD otherSpeed)
{
    for (const NamedRate& named : kNamedRates)
        if (named.code == code)
            return named.rate;
    return otherSpeed;
}

unsigned int SizeFlag(int dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    // CheckFrame has already limited the size to 5 to 8, so in Build the default stands for 8.
    default: return CS8;
    }
}

unsigned int ParityFlags(Parity parity)
{
    // CMSPAR makes the parity bit constant instead of computed; PARODD then selects its value, 1
    // for mark and 0 for space.
    switch (parity) {
    case Parity::Even: return PARENB;
    case Parity::Odd: return PARENB | PARODD;
    case Parity::Mark: return PARENB | CMSPAR | PARODD;
    case Parity::Space: return PARENB | CMSPAR;
    default: return 0;
    }
}

// A UART sends one and a half stop bits when asked for two with 5 data bits, and
// only then; anything else would be a different frame than the one asked for.
UINT CheckFrame(const Settings& s)
{
    // Returns the id of an error text, or 0 when the frame can be sent. 7 data bits with one and a
    // half stop bits gives 9201, 5 with two gives 9207, and 5 with one and a half passes.
    if (s.dataBits < 5 || s.dataBits > 8)
        return 9202;
    if (s.stopBits == StopBits::OneAndHalf && s.dataBits != 5)
        return 9201;
    if (s.stopBits == StopBits::Two && s.dataBits == 5)
        return 9207;
    return 0;
}

// Edits the settings just read from the kernel, so flags and control characters not named here
// keep their values.
void Build(termios2& t, const Settings& s)
{
    // Received bytes must arrive unchanged: ICRNL would turn 0x0D into 0x0A, and IXON would
    // swallow the start and stop characters.
    t.c_iflag &= ~static_cast<unsigned int>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                             IXOFF | IXANY | INPCK);
    if (s.parityCheck)
        t.c_iflag |= INPCK;
    t.c_oflag &= ~static_cast<unsigned int>(OPOST);
    t.c_lflag &= ~static_cast<unsigned int>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Fields of several bits must be cleared before new values are ORed in, or old and new bits
    // would mix. The input rate field stays zero, which makes the input speed follow the output
    // speed.
    t.c_cflag &= ~static_cast<unsigned int>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    // CREAD enables the receiver; CLOCAL makes the line ignore carrier detect, so a cable without
    // that wire still works.
    t.c_cflag |= CREAD | CLOCAL | SizeFlag(s.dataBits) | ParityFlags(s.parity);
    // One flag covers both longer forms: with CS5 it means one and a half stop bits, with larger
    // sizes two.
    if (s.stopBits != StopBits::One)
        t.c_cflag |= CSTOPB;
    if (s.ctsFlow)
        t.c_cflag |= CRTSCTS;
    const unsigned int code = CodeOfRate(s.baud);
    t.c_cflag |= code;
    t.c_ospeed = t.c_ispeed = s.baud;
    // With both at zero, a read returns at once with whatever has arrived, so a result of 0 bytes
    // means no data yet and callers must do their own waiting.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
}

}  // namespace

bool Apply(int fd, const Settings& settings, Failure& failure)
{
    failure = {};
    if (UINT textId = CheckFrame(settings); textId != 0) {
        failure = {EINVAL, textId};
        return false;
    }
    termios2 t{};
    // The comma expression runs Build only after the current settings were fetched, and the set
    // call only after Build. Either failing call leaves its errno for the next line.
    if (ioctl(fd, TCGETS2, &t) != 0 || (Build(t, settings), ioctl(fd, TCSETS2, &t)) != 0) {
        failure.error = errno;
        return false;
    }
    // A successful set call does not prove that every setting took effect, so the line is read
    // back. When a comparison below fails, the line keeps what the driver chose; the earlier
    // settings are not restored.
    Settings actual;
    if (!Read(fd, actual)) {
        failure.error = errno;
        return false;
    }
    // Drivers may round a rate or keep a frame they cannot send (a pseudo-terminal
    // keeps 8 data bits without parity); the line must run what was asked.
    if (actual.baud != settings.baud) {
        failure = {EINVAL, 9200};
        return false;
    }
    if (actual.dataBits != settings.dataBits || actual.parity != settings.parity ||
        actual.stopBits != settings.stopBits) {
        failure = {EINVAL, 9209};
        return false;
    }
    return true;
}

bool Read(int fd, Settings& s)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    s.baud = RateOfCode(t.c_cflag & CBAUD, t.c_ospeed);
    s.parityCheck = (t.c_iflag & INPCK) != 0;
    // PARENB decides first, as the other two bits mean nothing without it. CMSPAR then separates
    // mark and space from odd and even.
    if ((t.c_cflag & PARENB) == 0)
        s.parity = Parity::None;
    else if ((t.c_cflag & CMSPAR) != 0)
        s.parity = (t.c_cflag & PARODD) != 0 ? Parity::Mark : Parity::Space;
    else
        s.parity = (t.c_cflag & PARODD) != 0 ? Parity::Odd : Parity::Even;
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    if ((t.c_cflag & CSTOPB) == 0)
        s.stopBits = StopBits::One;
    else
        s.stopBits = s.dataBits == 5 ? StopBits::OneAndHalf : StopBits::Two;
    s.ctsFlow = (t.c_cflag & CRTSCTS) != 0;
    return true;
}

bool SetLine(int fd, bool rts, bool raise)
{
    int bits = rts ? TIOCM_RTS : TIOCM_DTR;
    // TIOCMBIS and TIOCMBIC change only the bits given, so moving RTS leaves DTR alone and the
    // reverse.
    return ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool GetLine(int fd, bool rts, bool& raised)
{
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0)
        return false;
    raised = (bits & (rts ? TIOCM_RTS : TIOCM_DTR)) != 0;
    return true;
}

// The break condition lasts until a call with on false ends it.
bool SetBreak(int fd, bool on) { return ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0; }
bool FlowControlOutput(int fd, bool resume) { return ioctl(fd, TCXONC, resume ? TCOON : TCOOFF) == 0; }
// Discards both queues: bytes received but not yet read, and bytes written but not yet sent.
bool Purge(int fd) { return ioctl(fd, TCFLSH, TCIOFLUSH) == 0; }

bool SetRtsOnSend(int fd, bool on)
{
    // The current settings are fetched and modified so that the delays and other flags in the
    // structure survive.
    serial_rs485 rs485{};
    if (ioctl(fd, TIOCGRS485, &rs485) != 0)
        return false;
    // RTS is raised while sending and dropped afterwards, so the after-send flag must be cleared.
    // Switching off clears only the enable bit, which is enough for GetRtsOnSend to report false.
    if (on)
        rs485.flags = (rs485.flags | SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND) & ~SER_RS485_RTS_AFTER_SEND;
    else
        rs485.flags &= ~SER_RS485_ENABLED;
    if (ioctl(fd, TIOCSRS485, &rs485) != 0)
        return false;
    // Drivers drop flags they cannot honour instead of failing.
    bool now = false;
    if (!GetRtsOnSend(fd, now))
        return false;
    if (now != on) {
        // No system call failed here, so errno is set by hand to give callers a reason, as after
        // the other failures.
        errno = EOPNOTSUPP;
        return false;
    }
    return true;
}

bool GetRtsOnSend(int fd, bool& on)
{
    serial_rs485 rs485{};
    if (ioctl(fd, TIOCGRS485, &rs485) != 0)
        return false;
    // Both flags are needed: the RTS flag can remain set while the mode itself is disabled.
    on = (rs485.flags & SER_RS485_ENABLED) != 0 && (rs485.flags & SER_RS485_RTS_ON_SEND) != 0;
    return true;
}

}  // namespace SerialLine

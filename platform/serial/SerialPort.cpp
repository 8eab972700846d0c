/*
 * Offers a Windows-style serial port interface on top of a POSIX terminal device. Open claims the
 * device and starts with fresh timeouts, the state calls translate between DCB fields and termios
 * flags, and ReadFile and WriteFile emulate the Windows timeouts with a non-blocking descriptor
 * and poll. The methods share the descriptor, the timeouts, the last error and a lost flag that
 * stays set until the next successful Open. A timeout is not a failure: the transfer returns true
 * with a smaller byte count.
 */
#include "platform/serial/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qvx::serial {

namespace {

using Clock = std::chrono::steady_clock;

// Pairs a numeric rate with its termios constant. Both lookups use the same table, so a rate that
// can be set can also be reported.
struct SpeedEntry {
    std::uint32_t rate;
    speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Requires an exact match and leaves *code untouched otherwise; a rate such as 12345 is not
// rounded to a neighbour.
bool SpeedCode(std::uint32_t rate, speed_t* code)
{
    for (const SpeedEntry& e : kSpeeds) {
        if (e.rate == rate) {
            *code = e.code;
            return true;
        }
    }
    return false;
}

// Returns 0 for a code outside the table, so a caller can see that the rate is unknown.
std::uint32_t SpeedRate(speed_t code)
{
    for (const SpeedEntry& e : kSpeeds) {
        if (e.code == code)
            return e.rate;
    }
    return 0;
}

// What a terminal answers once its device has gone.
bool IsLossError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

int MillisUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    // Round up so that a wait never ends just before its deadline.
    return static_cast<int>(left) + 1;
}

}  // namespace

SerialPort::~SerialPort()
{
    CloseHandle();
}

// Returns false so that a method can record the error and leave in one statement.
bool SerialPort::Fail(int error)
{
    lastError_ = error;
    return false;
}

// Makes the loss permanent for this opening: later reads and writes fail at once without touching
// the device.
bool SerialPort::Lose()
{
    lost_ = true;
    return Fail(kPortLostError);
}

// Closes the current port first, so a failed Open leaves the object with no port at all. fd_ is
// set only after every check has passed.
bool SerialPort::Open(const std::string& path)
{
    CloseHandle();
    // O_NONBLOCK keeps the open from waiting for a carrier, and later makes idle reads and full
    // writes return at once so that poll can apply the timeouts. O_NOCTTY keeps the device from
    // becoming the controlling terminal of the process.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    // An advisory lock, so it keeps out other programs that also use flock. It is tried without
    // waiting, and a port already in use is reported as EBUSY.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno.
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return Fail(error);
    }
    fd_ = fd;
    lost_ = false;
    timeouts_ = COMMTIMEOUTS{};
    return true;
}

// Closing when nothing is open records EBADF and returns false; the destructor and Open ignore
// that result.
bool SerialPort::CloseHandle()
{
    if (fd_ < 0)
        return Fail(EBADF);
    const int fd = fd_;
    // Cleared before the close, so a failing close is not repeated on a number that may by then
    // belong to another file.
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    return true;
}

bool SerialPort::GetCommState(DCB* dcb)
{
    if (fd_ < 0)
        return Fail(EBADF);
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return Fail(errno);
    // Filled locally and copied out at the end, so *dcb keeps its old content when the terminal
    // cannot be read.
    DCB d;
    d.BaudRate = SpeedRate(::cfgetospeed(&t));
    d.fBinary = true;
    d.fParity = (t.c_iflag & INPCK) != 0;
    d.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    d.fOutxDsrFlow = false;
    d.fOutX = (t.c_iflag & IXON) != 0;
    d.fInX = (t.c_iflag & IXOFF) != 0;
    // A first assumption taken from the flow control flag. The modem lines refine it below if the
    // device can report them; under hardware handshaking the driver moves RTS, so its momentary
    // level says nothing about the setting.
    d.fRtsControl = d.fOutxCtsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    int modem = 0;
    if (::ioctl(fd_, TIOCMGET, &modem) == 0) {
        d.fDtrControl = (modem & TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        if (!d.fOutxCtsFlow)
            d.fRtsControl = (modem & TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    }
    switch (t.c_cflag & CSIZE) {
    case CS5:
        d.ByteSize = 5;
        break;
    case CS6:
        d.ByteSize = 6;
        break;
    case CS7:
        d.ByteSize = 7;
        break;
    default:
        d.ByteSize = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
        d.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        d.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        d.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    d.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    *dcb = d;
    return true;
}

// Builds the complete settings in t first, so an unsupported rate, size, parity or stop bit count
// returns EINVAL while the port still has its old settings.
bool SerialPort::SetCommState(const DCB& dcb)
{
    if (fd_ < 0)
        return Fail(EBADF);
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return Fail(errno);
    speed_t speed{};
    if (!SpeedCode(dcb.BaudRate, &speed))
        return Fail(EINVAL);
    // Binary mode: no line editing, no echo, no character translation.
    ::cfmakeraw(&t);
    // CLOCAL ignores the carrier line, so a cable without it still works; CREAD enables the
    // receiver.
    t.c_cflag |= CLOCAL | CREAD;
    // The fields set below are cleared first, because the old bits would otherwise mix with the
    // new: CS5 to CS8 are values of one field, not separate flags.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (dcb.ByteSize) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    case 8:
        t.c_cflag |= CS8;
        break;
    default:
        return Fail(EINVAL);
    }
    switch (dcb.Parity) {
    case NOPARITY:
        break;
    case ODDPARITY:
        t.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        t.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        t.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case SPACEPARITY:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return Fail(EINVAL);
    }
    if (dcb.StopBits == TWOSTOPBITS)
        t.c_cflag |= CSTOPB;
    else if (dcb.StopBits != ONESTOPBIT && dcb.StopBits != ONE5STOPBITS)
        return Fail(EINVAL);
    // termios has one flag for both directions, so asking for either CTS or RTS handshaking turns
    // on both.
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        t.c_cflag |= CRTSCTS;
    if (dcb.fParity)
        t.c_iflag |= INPCK;
    if (dcb.fOutX)
        t.c_iflag |= IXON;
    if (dcb.fInX)
        t.c_iflag |= IXOFF;
    // With both at 0 a read returns immediately, even with no data; the waiting is left to poll in
    // ReadFile.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        return Fail(errno);
    // Modem lines: ptys and some adapters have none, which is not an error.
    const int dtr = TIOCM_DTR;
    if (dcb.fDtrControl == DTR_CONTROL_ENABLE)
        ::ioctl(fd_, TIOCMBIS, &dtr);
    else if (dcb.fDtrControl == DTR_CONTROL_DISABLE)
        ::ioctl(fd_, TIOCMBIC, &dtr);
    const int rts = TIOCM_RTS;
    // With RTS handshaking neither branch applies, and the line stays under the driver's control.
    if (dcb.fRtsControl == RTS_CONTROL_ENABLE)
        ::ioctl(fd_, TIOCMBIS, &rts);
    else if (dcb.fRtsControl == RTS_CONTROL_DISABLE)
        ::ioctl(fd_, TIOCMBIC, &rts);
    return true;
}

// The requested buffer sizes are ignored; the call just confirms that a port is open.
bool SerialPort::SetupComm(std::uint32_t, std::uint32_t)
{
    return fd_ >= 0 ? true : Fail(EBADF);
}

bool SerialPort::GetCommTimeouts(COMMTIMEOUTS* timeouts)
{
    if (fd_ < 0)
        return Fail(EBADF);
    *timeouts = timeouts_;
    return true;
}

bool SerialPort::SetCommTimeouts(const COMMTIMEOUTS& timeouts)
{
    if (fd_ < 0)
        return Fail(EBADF);
    timeouts_ = timeouts;
    return true;
}

// Acts on the two clear flags, which may be combined; other bits are ignored. Input is dropped
// first, so if that fails the output queue is left alone.
bool SerialPort::PurgeComm(std::uint32_t flags)
{
    if (fd_ < 0)
        return Fail(EBADF);
    if ((flags & PURGE_RXCLEAR) && ::tcflush(fd_, TCIFLUSH) != 0)
        return Fail(errno);
    if ((flags & PURGE_TXCLEAR) && ::tcflush(fd_, TCOFLUSH) != 0)
        return Fail(errno);
    return true;
}

// Reads whatever is there, then waits for more until count bytes have arrived or a timeout ends
// the call. With no timeout set it waits indefinitely. Every exit after the loop starts stores the
// bytes received so far, even on failure, so the caller can still use them.
bool SerialPort::ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead)
{
    *bytesRead = 0;
    if (fd_ < 0)
        return Fail(EBADF);
    if (lost_)
        return Lose();
    const COMMTIMEOUTS& to = timeouts_;
    // The Windows combination that asks for just the bytes already received, without waiting.
    const bool immediate =
        to.ReadIntervalTimeout == MAXDWORD && to.ReadTotalTimeoutMultiplier == 0 && to.ReadTotalTimeoutConstant == 0;
    // Widened before the multiplication so that a large count cannot wrap at 32 bits. A multiplier
    // of 2, a count of 10 and a constant of 100 allow 120 ms.
    const std::uint64_t totalMs = std::uint64_t{to.ReadTotalTimeoutMultiplier} * count + to.ReadTotalTimeoutConstant;
    const bool hasTotal = totalMs != 0;
    // The gap between bytes is limited only for an ordinary value; 0 means no limit, and MAXDWORD
    // has its own meaning above.
    const bool hasInterval = to.ReadIntervalTimeout != 0 && to.ReadIntervalTimeout != MAXDWORD;
    const Clock::time_point start = Clock::now();
    const Clock::time_point totalDeadline = start + std::chrono::milliseconds(totalMs);
    Clock::time_point lastByte = start;

    std::uint32_t got = 0;
    bool hangUpSeen = false;
    while (got < count) {
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
            lastByte = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && IsLossError(errno)) {
            *bytesRead = got;
            return Lose();
        }
        if (n < 0 && errno != EAGAIN) {
            *bytesRead = got;
            return Fail(errno);
        }
        // Nothing to read now (a raw terminal answers 0, a hung-up one too).
        int wait = -1;
        if (immediate)
            wait = 0;
        if (hasTotal)
            wait = MillisUntil(totalDeadline);
        // The gap clock starts with the first byte, so a silent line is limited by the total
        // alone. The nearer deadline wins: with 80 ms of the total left and 20 ms of the gap, the
        // wait is 20 ms.
        if (hasInterval && got > 0) {
            const int gap = MillisUntil(lastByte + std::chrono::milliseconds(to.ReadIntervalTimeout));
            wait = wait < 0 ? gap : std::min(wait, gap);
        }
        // Polled even when no time is left, so that a hang-up is never
        // taken for a quiet line.
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) {
            *bytesRead = got;
            return Fail(errno);
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // What came before the hang-up is read first; a second look
            // that finds nothing is the end of the line.
            if ((p.revents & POLLIN) && !hangUpSeen) {
                hangUpSeen = true;
                continue;
            }
            *bytesRead = got;
            return Lose();
        }
        // Ends the call only when no time was left for this poll. If a longer wait ran out, the
        // loop reads once more and works out the remaining time again, which picks up bytes that
        // came at the last moment.
        if (r == 0 && wait == 0)
            break;
    }
    *bytesRead = got;
    return true;
}

// Writes as much as the driver accepts and waits for room in between. The count covers bytes
// handed to the driver, which may not have left the port yet.
bool SerialPort::WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten)
{
    *bytesWritten = 0;
    if (fd_ < 0)
        return Fail(EBADF);
    if (lost_)
        return Lose();
    // The same formula as for reading, with a sum of 0 meaning no limit. There is no gap timeout
    // for writing.
    const std::uint64_t totalMs =
        std::uint64_t{timeouts_.WriteTotalTimeoutMultiplier} * count + timeouts_.WriteTotalTimeoutConstant;
    const bool hasTotal = totalMs != 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && IsLossError(errno)) {
            *bytesWritten = done;
            return Lose();
        }
        if (n < 0 && errno != EAGAIN) {
            *bytesWritten = done;
            return Fail(errno);
        }
        // Tested after a write attempt, so even a very short timeout gets one try. When time is up
        // the loop ends and the call succeeds with a short count.
        const int wait = hasTotal ? MillisUntil(deadline) : -1;
        if (wait == 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) {
            *bytesWritten = done;
            return Fail(errno);
        }
        // Unlike in ReadFile there is no second look, since a hung-up line has no use for the
        // remaining bytes.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            *bytesWritten = done;
            return Lose();
        }
    }
    *bytesWritten = done;
    return true;
}

// Returns 0 for a closed port or a failed query as well as for an empty queue, and leaves the last
// error unchanged, so 0 alone does not prove that the line is quiet.
std::uint32_t SerialPort::BytesWaiting() const
{
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::uint32_t>(n);
}

}  // namespace qvx::serial

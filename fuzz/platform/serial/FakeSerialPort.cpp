/*
 * Implements the SerialPort methods over the one process-wide SerialFeed, so the transport runs
 * without a device. Opening and closing only change fd_, and most calls fail with EBADF while the
 * port is not open. Reads move through the feed's bytes by its position, while writes are appended
 * to the feed for the caller to inspect. The feed outlives each port, so it has to be reset before
 * a new input.
 */
#include "fuzz/platform/serial/FakeSerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/serial/SerialPort.h"

namespace fuzz {

SerialFeed& Feed()
{
    static SerialFeed feed;
    return feed;
}

}  // namespace fuzz

namespace qvx::serial {

SerialPort::~SerialPort() = default;

bool SerialPort::Open(const std::string& path)
{
    if (path.empty())
        return Fail(ENOENT);
    // Only marks the port as open; no descriptor is acquired, so CloseHandle has none to release.
    fd_ = 1;
    return true;
}

bool SerialPort::CloseHandle()
{
    fd_ = -1;
    return true;
}

bool SerialPort::GetCommState(DCB* dcb)
{
    *dcb = DCB{};
    return IsOpen() || Fail(EBADF);
}

bool SerialPort::SetCommState(const DCB&)
{
    return IsOpen() || Fail(EBADF);
}

bool SerialPort::SetupComm(std::uint32_t, std::uint32_t)
{
    return IsOpen() || Fail(EBADF);
}

bool SerialPort::GetCommTimeouts(COMMTIMEOUTS* timeouts)
{
    *timeouts = timeouts_;
    return IsOpen() || Fail(EBADF);
}

bool SerialPort::SetCommTimeouts(const COMMTIMEOUTS& timeouts)
{
    // Kept so that GetCommTimeouts can return them; ReadFile does not consult them.
    timeouts_ = timeouts;
    return IsOpen() || Fail(EBADF);
}

bool SerialPort::PurgeComm(std::uint32_t)
{
    return IsOpen() || Fail(EBADF);
}

// Hands out what the feed still holds, as a read that ran into its time-out
// would; the chosen read reports a device error after placing its bytes.
bool SerialPort::ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead)
{
    *bytesRead = 0;
    if (!IsOpen())
        return Fail(EBADF);
    fuzz::SerialFeed& feed = fuzz::Feed();
    // With size 10, position 8 and count 5, n is 2. Position must not pass size, or the unsigned
    // subtraction wraps; taking the minimum keeps that true. At the end n is 0 and the read still
    // succeeds.
    const std::size_t n = std::min<std::size_t>(count, feed.size - feed.position);
    if (n > 0)
        std::memcpy(buffer, feed.data + feed.position, n);
    feed.position += n;
    *bytesRead = static_cast<std::uint32_t>(n);
    // With failingRead 2, the first read counts 1 and succeeds; the second counts 2 and fails with
    // EIO, its bytes already consumed.
    return ++feed.reads != feed.failingRead || Fail(EIO);
}

bool SerialPort::WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten)
{
    *bytesWritten = 0;
    if (!IsOpen())
        return Fail(EBADF);
    fuzz::Feed().written.insert(fuzz::Feed().written.end(), buffer, buffer + count);
    *bytesWritten = count;
    return true;
}

std::uint32_t SerialPort::BytesWaiting() const
{
    const fuzz::SerialFeed& feed = fuzz::Feed();
    return static_cast<std::uint32_t>(feed.size - feed.position);
}

bool SerialPort::Fail(int error)
{
    // Returning false lets callers write "IsOpen() || Fail(...)". A later success does not clear
    // lastError_.
    lastError_ = error;
    return false;
}

}  // namespace qvx::serial

/*
 * Sends each drive message as one UDP datagram and picks the matching answer out of what arrives,
 * waiting on the socket with poll under time limits. SendByteArray and GetByteArray share the
 * socket, the drive's address and the two waits. The operations that touch these hold lock_ for
 * their whole run, waits included, so a setter called meanwhile blocks until the transfer ends.
 * SetComPort must supply an address before a send can succeed. PurgeRxQueue, called before a new
 * exchange, discards late answers that could otherwise be read as the new one.
 */
#include "server/link/UDPInterface.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "server/link/USBSerialInterface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kDefaultReceiveWaitMs = 250;
constexpr std::int32_t kDefaultSendWaitMs = 100;

// Waits until `fd` has `events`, at most until `deadline`; false when the
// time ran out or the wait failed.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    // An interrupted poll starts over with the time that is left, so signals do not lengthen the
    // wait. Past the deadline the timeout is 0 and poll only looks.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, events, 0};
        // Round up, so that a wait of less than a millisecond still looks.
        const int ready = poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count() + 1, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // An error condition alone, without the wanted event, counts as a failed wait.
        return (p.revents & events) != 0;
    }
}

}  // namespace

CUDPInterface::CUDPInterface()
{
    receiveWait_ = FromMillis(kDefaultReceiveWaitMs);
    sendWait_ = FromMillis(kDefaultSendWaitMs);
    OpenSocket();
}

CUDPInterface::~CUDPInterface()
{
    CloseSocket();
}

void CUDPInterface::OpenSocket()
{
    // A failure leaves the socket closed, which every operation reports.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

void CUDPInterface::CloseSocket()
{
    if (socket_ >= 0)
        ::close(socket_);
    // The value -1 marks the socket as closed and keeps a second close from hitting a descriptor
    // number that has since been given to something else.
    socket_ = -1;
}

CUDPInterface::Wait CUDPInterface::FromMillis(std::int32_t ms)
{
    // Negative times become 0. For 1500 ms the result is 1 second and 1500000 % 1000000 = 500000
    // microseconds; the product is taken in 64 bits because it leaves the 32-bit range from about
    // 2.1 million ms on.
    const std::int64_t value = std::max<std::int64_t>(ms, 0);
    return {static_cast<std::int32_t>(value / 1000), static_cast<std::int32_t>((value * 1000) % 1000000)};
}

std::int32_t CUDPInterface::ToMillis(const Wait& wait)
{
    return wait.seconds * 1000 + wait.microseconds / 1000;
}

std::chrono::microseconds CUDPInterface::Duration(const Wait& wait)
{
    return std::chrono::seconds(wait.seconds) + std::chrono::microseconds(wait.microseconds);
}

std::int32_t CUDPInterface::WriteMessage(std::int32_t, const std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CUDPInterface::ReadMessage(std::int32_t, std::int32_t*, std::uint8_t*)
{
    return FUNCTION_NOT_AVAILABLE;
}

std::int32_t CUDPInterface::CloseComPort()
{
    // Waits for a send or receive in progress, since those keep the lock. The address and the
    // waits stay set for the next open.
    std::lock_guard guard(lock_);
    CloseSocket();
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::GetComPort(std::string*)
{
    // No port text is kept: the caller's text stays as it was.
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::GetBaudRate(std::int32_t* BaudRate)
{
    *BaudRate = 1;
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::InitializeComPort()
{
    std::lock_guard guard(lock_);
    // An open socket is kept, with whatever datagrams already wait in it.
    if (socket_ < 0)
        OpenSocket();
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::SetComPort(const std::string& ComPort)
{
    std::lock_guard guard(lock_);
    // Reading stops at the first character that is not a digit, so dotted text yields just its
    // first part as the whole number, and text without leading digits yields 0, which blocks
    // sending. The socket needs no change, because the address is given with each datagram.
    peer_ = CUSBSerialInterface::LeadingNumber(ComPort);
    return INTERFACE_OK;
}

std::uint32_t CUDPInterface::PeerAddress() const
{
    std::lock_guard guard(lock_);
    return peer_;
}

std::int32_t CUDPInterface::GetRxTimeOut(std::int32_t* TimeOut)
{
    std::lock_guard guard(lock_);
    *TimeOut = ToMillis(receiveWait_);
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::SetRxTimeOut(std::int32_t TimeOut)
{
    std::lock_guard guard(lock_);
    receiveWait_ = FromMillis(TimeOut);
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::GetTxTimeout(std::int32_t* TxTimeOut)
{
    std::lock_guard guard(lock_);
    *TxTimeOut = ToMillis(sendWait_);
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::SetTxTimeOut(std::int32_t TxTimeOut)
{
    std::lock_guard guard(lock_);
    sendWait_ = FromMillis(TxTimeOut);
    return INTERFACE_OK;
}

std::int32_t CUDPInterface::SendByteArray(std::int32_t ArraySize, const std::uint8_t* ByteArray)
{
    if (ArraySize < 1 || ArraySize > kMaxMessageLength || ByteArray == nullptr)
        return WRITE_MESSAGE_FAILED;
    std::lock_guard guard(lock_);
    // No drive address yet: address 0 would reach this machine.
    if (socket_ < 0 || peer_ == 0)
        return WRITE_MESSAGE_FAILED;
    if (!WaitFor(socket_, POLLOUT, Clock::now() + Duration(sendWait_)))
        return WRITE_MESSAGE_FAILED;

    std::array<std::uint8_t, kDatagramRoom> datagram{};
    datagram[0] = 0x00;
    std::memcpy(datagram.data() + 1, ByteArray, static_cast<std::size_t>(ArraySize));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kDrivePort);
    // peer_ is kept in host byte order, as the sender check in GetByteArray expects, and converted
    // here.
    to.sin_addr.s_addr = htonl(peer_);
    const ssize_t sent = ::sendto(socket_, datagram.data(), static_cast<std::size_t>(ArraySize) + 1, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent > 0 ? INTERFACE_OK : WRITE_MESSAGE_FAILED;
}

std::int32_t CUDPInterface::GetByteArray(std::int32_t BytesToRead, std::int32_t* BtyeRead, std::uint8_t* ByteArray,
                                         std::int32_t Capacity)
{
    *BtyeRead = 0;
    if (BytesToRead < 0 || BytesToRead > kMaxMessageLength)
        return READ_MESSAGE_FAILED;
    // The copy at the end is never longer than BytesToRead, so this check is what keeps it inside
    // the caller's buffer.
    if (ByteArray == nullptr || BytesToRead > Capacity)
        return RX_MESSAGE_WRONG_SIZE;
    std::lock_guard guard(lock_);
    if (socket_ < 0)
        return READ_MESSAGE_FAILED;

    // One deadline covers all passes of the loop, so dropped datagrams do not restart the wait.
    const auto deadline = Clock::now() + Duration(receiveWait_);
    std::array<std::uint8_t, kDatagramRoom> datagram{};
    for (;;) {
        if (!WaitFor(socket_, POLLIN, deadline))
            return READ_MESSAGE_FAILED;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC gives the datagram's whole length, so that one longer
        // than the expected answer is seen as such.
        const ssize_t length = ::recvfrom(socket_, datagram.data(), static_cast<std::size_t>(BytesToRead) + 1,
                                          MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (length >= 0 &&
            (from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != peer_ || ntohs(from.sin_port) != kDrivePort))
            continue;  // not the drive's address and port: dropped
        // With BytesToRead 10, lengths 1 to 11 are accepted: the leading byte is dropped and 0 to
        // 10 bytes are delivered, so a short answer succeeds and *BtyeRead tells its size. A
        // length of 12 or more fails, and so does an empty datagram.
        if (length <= 0 || length > BytesToRead + 1)
            return READ_MESSAGE_FAILED;
        *BtyeRead = static_cast<std::int32_t>(length - 1);
        std::memcpy(ByteArray, datagram.data() + 1, static_cast<std::size_t>(length - 1));
        return INTERFACE_OK;
    }
}

std::int32_t CUDPInterface::PurgeRxQueue()
{
    std::lock_guard guard(lock_);
    if (socket_ < 0)
        return INTERFACE_OK;
    // Every datagram waiting, whatever its size or sender, until a pause
    // passes without one.
    std::array<std::uint8_t, 1> scratch{};
    // The count bounds the purge when datagrams keep coming.
    for (int purged = 0; purged < kMaxPurged; ++purged) {
        if (!WaitFor(socket_, POLLIN, Clock::now() + kPurgePause))
            break;
        // One byte of room is enough, because a receive takes the whole datagram off the queue. A
        // lasting error ends the purge, which still answers INTERFACE_OK.
        if (::recv(socket_, scratch.data(), scratch.size(), MSG_TRUNC | MSG_DONTWAIT) < 0 && errno != EAGAIN &&
            errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
    return INTERFACE_OK;
}

/*
 * Carries frames over a raw CAN socket bound to one named interface, translating between CanFrame
 * and the kernel's can_frame. The socket exists only between BusOn and BusOff, and -1 marks it as
 * closed. Receive waits on the socket and an eventfd together, so that WakeReceiver can end the
 * wait from another thread. There is no lock here: the caller must see that BusOff does not run
 * during a Receive.
 */
#include "platform/can/SocketCanBackend.h"

#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvx::can {

SocketCanBackend::SocketCanBackend(std::string interfaceName) : name_(std::move(interfaceName))
{
    // If this fails, wake_ is negative and Receive polls the socket alone, so a stop is noticed
    // only after a frame or the timeout.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SocketCanBackend::~SocketCanBackend()
{
    BusOff();
    if (wake_ >= 0)
        ::close(wake_);
}

bool SocketCanBackend::Exists() const
{
    // IFNAMSIZ counts the closing null, so a name of exactly that length is already too long.
    return name_.size() < IFNAMSIZ && ::if_nametoindex(name_.c_str()) != 0;
}

canStatus SocketCanBackend::SetBitRate(std::int32_t)
{
    return canOK;
}

canStatus SocketCanBackend::BusOn()
{
    if (socket_ >= 0)
        return canOK;
    if (!Exists())
        return canERR_NOTFOUND;
    const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (fd < 0)
        return canERR_HARDWARE;
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(::if_nametoindex(name_.c_str()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return canERR_HARDWARE;
    }
    // Stored only after bind has succeeded, so a failed BusOn leaves the node off.
    socket_ = fd;
    return canOK;
}

canStatus SocketCanBackend::BusOff()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    return canOK;
}

canStatus SocketCanBackend::Send(const CanFrame& frame, std::uint32_t timeoutMs)
{
    if (socket_ < 0)
        return canERR_TIMEOUT;
    can_frame out{};
    // The kernel marks an extended frame in the identifier's top bit: 0x123 becomes 0x80000123.
    out.can_id = frame.id | ((frame.flags & canMSG_EXT) != 0 ? CAN_EFF_FLAG : 0u);
    out.can_dlc = frame.dlc;
    std::memcpy(out.data, frame.data.data(), 8);
    pollfd fds{socket_, POLLOUT, 0};
    if (::poll(&fds, 1, static_cast<int>(timeoutMs)) <= 0)
        return canERR_TIMEOUT;
    const ssize_t sent = ::write(socket_, &out, sizeof out);
    return sent == static_cast<ssize_t>(sizeof out) ? canOK : canERR_TIMEOUT;
}

canStatus SocketCanBackend::Receive(std::vector<CanFrame>& out, int timeoutMs)
{
    if (socket_ < 0)
        return canERR_NOTINITIALIZED;
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? canOK : canERR_HARDWARE;
    if (wake_ >= 0 && (fds[1].revents & POLLIN) != 0) {
        // Reading resets the counter; otherwise the eventfd would stay readable and each later
        // poll would return at once.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    }
    for (;;) {
        can_frame in{};
        // Takes everything the socket holds without blocking. An empty socket ends the loop with
        // canOK, also after a timeout or a wake.
        const ssize_t got = ::recv(socket_, &in, sizeof in, MSG_DONTWAIT);
        if (got < 0)
            return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? canOK : canERR_HARDWARE;
        // Error reports and remote requests are skipped.
        if (got != static_cast<ssize_t>(sizeof in) || (in.can_id & (CAN_ERR_FLAG | CAN_RTR_FLAG)) != 0)
            continue;
        CanFrame frame;
        const bool extended = (in.can_id & CAN_EFF_FLAG) != 0;
        // The mask strips the flag bits, so the identifier compares equal to the plain number a
        // reader asks for.
        frame.id = in.can_id & (extended ? CAN_EFF_MASK : CAN_SFF_MASK);
        frame.flags = extended ? canMSG_EXT : 0;
        // Readers copy dlc bytes out of an 8-byte array, so the length must not exceed 8.
        frame.dlc = in.can_dlc > 8 ? 8 : in.can_dlc;
        std::memcpy(frame.data.data(), in.data, 8);
        out.push_back(frame);
    }
}

void SocketCanBackend::WakeReceiver()
{
    if (wake_ < 0)
        return;
    const std::uint64_t one = 1;
    // The count stays until it is read, so a wake sent just before the receiver enters poll is not
    // lost.
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

}  // namespace qvx::can

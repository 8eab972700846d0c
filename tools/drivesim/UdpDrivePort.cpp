/*
 * Answers drive requests over loopback UDP on a worker thread. The constructor binds the two
 * sockets, opens the wake pipe and only then starts Run, which polls, receives, records, asks the
 * simulator, reshapes its frame and sends. The mutex guards the fault queue and the recorded
 * requests, which callers reach while the thread runs; the answer count is atomic instead. Stop
 * wakes the thread through the pipe, joins it and then closes the descriptors, so the simulator
 * must outlive that join.
 */
#include "tools/drivesim/UdpDrivePort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"

namespace drivesim {

namespace {
namespace udp_drive_port {

// recvfrom cuts a longer datagram to this size and the excess is lost.
constexpr std::size_t kMaxDatagram = 2048;
constexpr std::size_t kFrameHeader = 8;

int BoundSocket(std::uint32_t address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsLoopback(std::uint32_t address)
{
    return (address >> 24) == 127;
}

// The answer message inside an answer frame: header bytes without the
// sequence bits, then the data without its checksum.
std::vector<std::uint8_t> MessageOf(const std::vector<std::uint8_t>& frame)
{
    std::vector<std::uint8_t> message;
    if (frame.size() < 6)
        return message;
    message.assign(frame.begin() + 1, frame.begin() + 6);
    // Clears bits 2 to 5 and keeps the others: 0x7E becomes 0x42.
    message[1] = static_cast<std::uint8_t>(message[1] & ~0x3C);
    // An 11-byte frame yields one data byte, the one at index 8; a frame of 6 to 10 bytes yields
    // the five header bytes alone.
    if (frame.size() > kFrameHeader + 2)
        message.insert(message.end(), frame.begin() + kFrameHeader, frame.end() - 2);
    return message;
}

}  // namespace udp_drive_port
}  // namespace

UdpDrivePort::UdpDrivePort(DriveSimulator& simulator, std::uint32_t address, std::uint16_t port)
    : simulator_(simulator),
      port_(port)
{
    if (address != 0) {
        if (!udp_drive_port::IsLoopback(address))
            throw std::runtime_error("the simulated drive answers on loopback addresses only");
        address_ = address;
        socket_ = udp_drive_port::BoundSocket(address, port_);
        if (socket_ < 0) {
            // Saved first, since the calls that build the message may change errno.
            const int error = errno;
            in_addr at{};
            at.s_addr = htonl(address);
            throw std::runtime_error("cannot answer on UDP " + std::string(::inet_ntoa(at)) + ":" +
                                     std::to_string(port_) + ": " + std::strerror(error));
        }
    } else {
        // 127.<process>.<n>: apart from other test programs' addresses.
        const std::uint32_t base = 0x7F000000u | ((static_cast<std::uint32_t>(::getpid()) & 0xFFFF) << 8);
        for (std::uint32_t n = 2; n < 254 && socket_ < 0; n += 2) {
            address_ = base | n;
            socket_ = udp_drive_port::BoundSocket(address_, port_);
        }
    }
    if (socket_ < 0)
        throw std::runtime_error("no loopback address to answer on");
    // The next address up sends the answers that come from elsewhere.
    foreign_ = udp_drive_port::BoundSocket(address_ + 1, 0);
    if (foreign_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // The destructor does not run when a constructor throws, so the descriptors opened so far
        // are closed here; there is no thread to join yet.
        Stop();
        throw std::runtime_error("cannot set up the drive's UDP side");
    }
    thread_ = std::thread([this] { Run(); });
}

UdpDrivePort::~UdpDrivePort()
{
    Stop();
}

std::string UdpDrivePort::PortText() const
{
    return std::to_string(address_);
}

void UdpDrivePort::Stop()
{
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
        // Run uses the descriptors until it returns, so the join has to come before they are
        // closed.
        thread_.join();
    }
    // Each closed descriptor becomes -1, so the destructor's call after an explicit Stop closes
    // nothing twice.
    for (int* fd : {&socket_, &foreign_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void UdpDrivePort::QueueFault(UdpFault fault)
{
    std::lock_guard guard(lock_);
    faults_.push_back(fault);
}

std::vector<std::vector<std::uint8_t>> UdpDrivePort::Received() const
{
    std::lock_guard guard(lock_);
    return received_;
}

void UdpDrivePort::Run()
{
    std::array<std::uint8_t, udp_drive_port::kMaxDatagram> buffer{};
    for (;;) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before the socket is read, so a stop wins over requests still waiting, which stay
        // unanswered.
        if (fds[1].revents != 0)
            return;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // If poll reported a datagram that is then gone, a blocking read would hold the thread
        // here, deaf to the wake pipe.
        const ssize_t length = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        // An empty datagram is neither recorded nor takes a fault from the queue.
        if (length <= 0)
            continue;
        std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + length);
        std::optional<UdpFault> fault;
        {
            std::lock_guard guard(lock_);
            received_.push_back(datagram);
            // The request uses up its fault even when it then gets no answer, being too short or
            // given no frame by the simulator.
            if (!faults_.empty()) {
                fault = faults_.front();
                faults_.pop_front();
            }
        }
        // Only loopback senders are answered.
        if (!udp_drive_port::IsLoopback(ntohl(from.sin_addr.s_addr)) || datagram.size() < 6)
            continue;

        std::array<std::uint8_t, 5> header{};
        std::copy(datagram.begin() + 1, datagram.begin() + 6, header.begin());
        const std::vector<std::uint8_t> data(datagram.begin() + 6, datagram.end());
        const auto frame = simulator_.AnswerFrame(FrameMessage(header, data));
        if (!frame)
            continue;
        std::vector<std::uint8_t> answer{0x00};
        const std::vector<std::uint8_t> message = udp_drive_port::MessageOf(*frame);
        answer.insert(answer.end(), message.begin(), message.end());

        int sender = socket_;
        int copies = 1;
        if (fault) {
            // A value of zero or below counts as 1 for the kinds that use an amount.
            const std::size_t amount = static_cast<std::size_t>(fault->value > 0 ? fault->value : 1);
            switch (fault->kind) {
            case UdpFaultKind::ShortDatagram:
                // Cutting more than there is leaves an empty datagram, which is still sent: 6
                // bytes less 10 gives 0.
                answer.resize(answer.size() > amount ? answer.size() - amount : 0);
                break;
            case UdpFaultKind::LongDatagram:
                answer.resize(answer.size() + amount, 0xEE);
                break;
            case UdpFaultKind::ForeignSender:
                sender = foreign_;
                break;
            case UdpFaultKind::Copies:
                copies = static_cast<int>(std::min<std::size_t>(amount, 1000));
                break;
            }
        }
        for (int i = 0; i < copies; ++i)
            ::sendto(sender, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), fromLength);
        // Counts datagrams rather than requests: a Copies fault of 3 adds 3.
        answers_ += static_cast<std::uint64_t>(copies);
    }
}

}  // namespace drivesim

#pragma once
// The drive's Ethernet side: a UDP socket bound to port 4168 of a loopback
// address. Each request datagram (one leading byte, then the message) is
// answered by the simulator as the same message in a serial frame would be
// (DriveSimulator::AnswerFrame, with its faults: no reply, late reply,
// drive status ...), and the answer goes back to the sender as one
// datagram: one leading byte, the five header bytes with the status, then
// the data; no checksum, no sequence number.
//
// Faults of the datagram itself are queued here, one per request.
//
// Tests take their own loopback address each (127.x.y.z), so that they
// may run side by side; nothing is ever sent elsewhere.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drivesim {

class DriveSimulator;

enum class UdpFaultKind {
    ShortDatagram,  // the answer datagram loses its last `value` bytes (1 when 0)
    LongDatagram,   // the answer datagram gets `value` bytes more (1 when 0)
    ForeignSender,  // the answer is sent from another loopback address
    Copies,         // the answer is sent `value` times
};

struct UdpFault {
    UdpFaultKind kind;
    std::int32_t value = 0;
};

class UdpDrivePort {
public:
    static constexpr std::uint16_t kDrivePort = 4168;

    // Binds `port` (4168, the drive's, unless told otherwise) of `address`
    // (host order; 0: a free 127.x.y.z of this process's own) and starts
    // answering. Throws std::runtime_error naming the cause when the
    // address cannot be bound (not a loopback address, the port in use).
    explicit UdpDrivePort(DriveSimulator& simulator, std::uint32_t address = 0, std::uint16_t port = kDrivePort);
    UdpDrivePort(const UdpDrivePort&) = delete;
    UdpDrivePort& operator=(const UdpDrivePort&) = delete;
    ~UdpDrivePort();

    // The bound address, host order, and its decimal text (the server's
    // port text for it).
    std::uint32_t Address() const { return address_; }
    std::uint16_t Port() const { return port_; }
    std::string PortText() const;

    void QueueFault(UdpFault fault);
    // Request datagrams taken so far, whole (leading byte included).
    std::vector<std::vector<std::uint8_t>> Received() const;
    std::uint64_t Answers() const { return answers_; }

    void Stop();

private:
    void Run();

    DriveSimulator& simulator_;
    std::uint32_t address_ = 0;
    std::uint16_t port_ = kDrivePort;
    int socket_ = -1;
    int foreign_ = -1;
    int wake_[2] = {-1, -1};
    mutable std::mutex lock_;
    std::deque<UdpFault> faults_;
    std::vector<std::vector<std::uint8_t>> received_;
    std::atomic<std::uint64_t> answers_{0};
    std::thread thread_;
};

}  // namespace drivesim

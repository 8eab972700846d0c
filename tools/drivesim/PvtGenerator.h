#pragma once
// The drive's PVT generator on the serial frame: a 16-point buffer fed by
// writes of the point stream block (serial index 0x47, one 16-byte point a
// write), emptied one point at a time at each point's time once a start
// command came, and reported through the PVT status block (0x1D: status
// word, points held, next expected sequence number) and, when the drive has
// it, the quick status word (0x0C, points held in bits 0-4, bit 15 set from
// the start of a motion until it ends with its end point, or a clear).
//
// A point's bytes: absolute position (4), velocity (4), time in steps (2),
// sequence number (2), kind (2: 3 data, 0 start, 1 clear, 6 arm), extra
// word (2: 16 with a clear that empties the buffer). Data points must carry
// consecutive sequence numbers modulo 256; after a zero-time point the
// numbering restarts at 0. The clock runs in real time at the given steps
// per second.
//
// On a CANopen node (ServeCan) the generator takes its points as frames
// instead: on the COB-ID of RPDO 24 (object 0x1417 sub-index 1) while that
// PDO is valid (bit 31 clear) and the node operational, 8 bytes each: the
// low 24 bits of the position and of the velocity, the time in
// milliseconds (one byte) and the sequence number (one byte). A frame on
// the COB-ID of RPDO 26 (0x1419 sub-index 1) while that PDO is valid, or on
// 0x500 while it is not, starts the motion. The node reports the points
// held in 0x60C4 sub-index 4 (a 32-bit count) and empties the buffer on a
// write of 0 to sub-index 6 (buffer clear); the status and quick status
// blocks answer from the generator as on the serial frame, and the stream
// block (0x2047) takes the command points of the serial form.
//
// Every member function may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/drivesim/CanOpenNode.h"

namespace drivesim {

class DriveSimulator;

struct PvtPoint {
    std::int32_t position = 0;
    std::int32_t velocity = 0;
    std::uint16_t time = 0;
    std::uint16_t sequence = 0;
    std::uint16_t kind = 0;
    std::uint16_t extra = 0;
    // How long the point's segment lasts.
    double seconds = 0.0;
};

class PvtGenerator {
public:
    static constexpr std::size_t kCapacity = 16;
    static constexpr std::uint16_t kStreamIndex = 0x47;
    static constexpr std::uint16_t kStatusIndex = 0x1D;
    static constexpr std::uint16_t kQuickStatusIndex = 0x0C;

    // Takes over the stream, status and quick status blocks of `drive`.
    PvtGenerator(DriveSimulator& drive, double stepsPerSecond);
    PvtGenerator(const PvtGenerator&) = delete;
    PvtGenerator& operator=(const PvtGenerator&) = delete;
    // Hands the blocks back to the drive's images (and the node's objects).
    ~PvtGenerator();

    // Serves the generator on `node` too (see above); `node` must outlive
    // the generator.
    void ServeCan(CanOpenNode& node);

    // Every data point taken into the buffer, in order.
    std::vector<PvtPoint> Received() const;
    std::vector<PvtPoint> Consumed() const;
    std::size_t Held() const;
    // The most points the buffer ever held.
    std::size_t MostHeld() const;
    // Times the buffer ran empty while a motion ran.
    std::size_t Underruns() const;
    // Points refused: a full buffer, a wrong sequence number, a refused write.
    std::size_t Rejected() const;
    bool Running() const;
    // The next `count` point writes (tries included) are answered with a
    // refusal (status 5).
    void RefuseWrites(std::size_t count);
    // The next `count` reads of the PVT status or quick status block are
    // refused (status 5); how many were refused so far.
    void RefuseStatusReads(std::size_t count);
    std::size_t StatusReadsRefused() const;
    // The motion takes `count` points out of the buffer at once.
    void Drop(std::size_t count);
    // Arm commands taken.
    std::size_t Arms() const;
    // Start commands (or start frames) taken.
    std::size_t Starts() const;
    // Waits until `count` points were consumed; false when `timeout` passed.
    bool WaitConsumed(std::size_t count, std::chrono::milliseconds timeout);
    // The sequence number expected first (the drive's 0x430002).
    void SetNextSequence(std::uint16_t next);

private:
    struct State;

    DriveSimulator& drive_;
    // Shared with the drive's handlers, which may still run while the
    // generator goes.
    std::shared_ptr<State> s_;
    CanObjectDevices served_;
};

}  // namespace drivesim

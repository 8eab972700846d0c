#pragma once
// The drive's end of a pseudo-terminal pair. The server opens the slave by
// its path as it would a serial device; the simulator reads and writes the
// master. The simulator keeps the slave open too, so the line stays up
// while the server closes and reopens it, and sets it raw until the server
// configures it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace drivesim {

class PtyPort {
public:
    PtyPort();  // throws std::runtime_error when no pty can be made
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    const std::string& SlavePath() const { return slavePath_; }

    // Reads what is there, waiting at most `timeout` for the first byte or
    // until Interrupt. Returns the count (0 after the time-out or an
    // interrupt), -1 on error.
    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds timeout);
    // Wakes a Read in progress (from any thread).
    void Interrupt();
    // Writes all bytes, `byteTime` apart when not zero (each byte counts as
    // sent once its time has passed, as on a wire). False on error.
    bool Write(const std::uint8_t* data, std::size_t size,
               std::chrono::nanoseconds byteTime = std::chrono::nanoseconds::zero());

    // Hangs up the line as an unplugged adapter does: the master and the
    // simulator's own slave are closed, so the server's open slave reads 0
    // with a hang-up at once, fails its writes with EIO, and the slave path
    // is gone. Read and Write fail from then on. Not while another thread
    // is inside Read or Write.
    void HangUp();
    bool IsHungUp() const { return master_ < 0; }

private:
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::string slavePath_;
};

}  // namespace drivesim

#pragma once
// The drive's non-volatile memory: a copy of its block images that it
// keeps through a power cycle, and the two command objects that move the
// working images into it (store, serial index 0x0A, object 0x200A) and back
// out of it (restore, 0x09, 0x2009).
//
// Each command object acts only on the guard series of the firmware level
// in force: on firmware of levels 1 and 2 four writes of the 32-bit guard
// word followed by the countdown 4, 3, 2, 1; from level 3 four writes of
// one 16-bit guard word each, in their fixed order. A write that breaks the
// series is counted and starts it again (a write that carries the series'
// first step counts as that step). The drive acknowledges every write of a
// command object as an ordinary write; a completed store copies the working
// images into the non-volatile copy after giving the signature block
// (serial index 0x0D) new signature words, none of them 1, and a new time
// stamp; a completed restore copies the non-volatile images back.
//
// Attached to a simulator it serves both the serial frame and a CANopen
// node of that simulator (DriveSimulator::SetCommandHandler). Every member
// function may be called from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace drivesim {

class DriveSimulator;

class NonVolatileMemory {
public:
    static constexpr std::uint16_t kStoreIndex = 0x0A;
    static constexpr std::uint16_t kRestoreIndex = 0x09;
    static constexpr std::uint16_t kSignatureIndex = 0x0D;

    // Which of the two commands a write served.
    enum class Command { Store, Restore };
    // Told of every command write the drive took: the command, the series
    // step it completed (1 to 4; 0 when the write broke the series).
    using WordObserver = std::function<void(Command command, int step)>;

    // Takes the drive's working images as its non-volatile copy and becomes
    // the drive's handler of both command objects.
    NonVolatileMemory(DriveSimulator& drive, std::uint32_t featureLevel);
    NonVolatileMemory(const NonVolatileMemory&) = delete;
    NonVolatileMemory& operator=(const NonVolatileMemory&) = delete;
    // Detaches from the drive.
    ~NonVolatileMemory();

    // The non-volatile copy := the drive's working images now.
    void Snapshot();
    std::map<std::uint16_t, std::vector<std::uint8_t>> StoredImages() const;

    std::uint32_t StoresAccepted() const;
    std::uint32_t RestoresAccepted() const;
    // Command writes that broke a series, of both commands.
    std::uint32_t BrokenSeries() const;
    // Called on the thread that serves the write, before its answer leaves.
    void SetWordObserver(WordObserver observer);

    // One command write: the drive's answer status.
    std::uint8_t Write(std::uint16_t index, const std::vector<std::uint8_t>& data);

private:
    struct Series {
        int step = 0;  // steps of the series taken so far
        std::uint32_t accepted = 0;
    };
    // The step a write of `data` takes in a series that has taken `step`
    // steps: step + 1, or 1 when it starts the series afresh, or 0.
    int NextStep(int step, const std::vector<std::uint8_t>& data) const;
    void CompleteStore();
    void CompleteRestore();

    DriveSimulator& drive_;
    const std::uint32_t featureLevel_;

    mutable std::mutex lock_;  // guards the members below
    std::map<std::uint16_t, std::vector<std::uint8_t>> stored_;
    Series store_;
    Series restore_;
    std::uint32_t broken_ = 0;
    std::uint16_t signatureCount_ = 0;
    std::uint64_t timeStamp_ = 0;
    WordObserver observer_;
};

}  // namespace drivesim

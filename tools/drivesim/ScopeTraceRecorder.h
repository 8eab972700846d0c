#pragma once
// The drive's oscilloscope on the serial frame: a recording the test
// supplies as 16-bit words, armed by every write of the trace set-up block
// (serial index 0xB1, 34 bytes at most), and the trace block (0xB0) through
// which a host polls the state and the recorded word count and fetches the
// words.
//
// Up to level 46 a read of n words (1 to 130) answers the state, the word
// count and a third word (as many of them as n covers), then the next n - 3
// recorded words. From level 47 a read of 2 words answers the 32-bit status
// (state in the low half, word count in the high half), and a read of 28,
// 56, 105, 154, 182, 203 or 255 words the status and a packet: a count word,
// then up to 25, 53, 102, 151, 179, 200 or 252 recorded words, zero-padded.
// Any other count is refused (kStatusRefused). Words past the end of the
// recording read as 0 and are not counted.
//
// A captured trace (any trace mode but 2) holds at most the buffer size
// the set-up names (its word at byte 16; 0: no limit): the rest of a longer
// recording is not recorded by that arming.
//
// The state is 1 from the arming for the next `busyPolls` status reads (the
// drive still recording), then 0 (the recording complete: the word count is
// the recording's size). Before the first arming the state is 1 and the
// count 0.
//
// After the busy polls, `partialPolls` status reads may report state 2 (a
// partial buffer) with the words recorded so far as the count.
//
// A streamed recording (Roll and the other ranges that stream): after an
// arming whose set-up asks for trace mode 2 (bytes 0-1 of the set-up) while
// a stream is set, the drive appends words from the stream's generator at
// its rate on the stream's clock, without end. The status then reports
// state 2 and the words recorded and not yet read; the sample reads take
// them from the front, a packet holding whole rows (one word per selector
// the set-up names).
//
// A live recording (the moving motor): every arming hands the set-up to
// the live source, which answers whether it records for it; while it does,
// the status reports the source's state: 2 (streaming) with the words
// recorded and not yet read, 1 (capturing) with none, 0 (captured) with the
// capture's size; the sample reads take the words from the front. Each
// read of the trace block first lets the source run on to the moment of
// that read.
//
// Every member function may be called from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tools/drivesim/CanOpenNode.h"

namespace drivesim {

class DriveSimulator;

class ScopeTraceRecorder {
public:
    static constexpr std::uint16_t kTraceIndex = 0xB0;
    static constexpr std::uint16_t kSetUpIndex = 0xB1;
    // The trace and set-up blocks' CANopen objects.
    static constexpr std::uint16_t kTraceObject = 0x2000 + kTraceIndex;
    static constexpr std::uint16_t kSetUpObject = 0x2000 + kSetUpIndex;
    static constexpr std::size_t kSetUpBytes = 34;
    static constexpr std::uint32_t kPacketLevel = 47;

    // The trace block's CANopen object at `subIndex` on a drive of `level`:
    // the serial read of `words` words that carries it, and the bytes at the
    // front of that read's answer the object leaves off. From level 47
    // sub-index 1 is the 32-bit status and 2 to 8 the packet reads in order
    // of size; below, 1 to 3 are the state, the word count and the third
    // word (the last word of a read of that many), and 4 on the chunks of 1
    // to 127 recorded words (the chunk without the three header words).
    // None: no such sub-index.
    struct CanObjectRead {
        std::uint8_t words = 0;
        std::size_t skip = 0;
    };
    static std::optional<CanObjectRead> CanObject(std::uint32_t level, std::uint8_t subIndex);

    // Takes over the trace and set-up blocks of `drive`, a drive of
    // firmware feature level `level`.
    ScopeTraceRecorder(DriveSimulator& drive, std::uint32_t level);
    ScopeTraceRecorder(const ScopeTraceRecorder&) = delete;
    ScopeTraceRecorder& operator=(const ScopeTraceRecorder&) = delete;
    // Hands the blocks back to the drive's images (and the node's objects).
    ~ScopeTraceRecorder();

    // Serves the trace block's objects on `node` too: each sub-index that
    // CanObject names at the drive's level reads the recorder as that
    // serial read does. The set-up travels there one field a write, and
    // each write arms the trace as a serial write of the block's leading
    // fields does: so a field reaches the recorder behind the fields before
    // it as the set-up last taken holds them. `node` must outlive this
    // object.
    void ServeCan(CanOpenNode& node);

    // The words the drive holds from the next arming on.
    void SetRecording(std::vector<std::uint16_t> words);
    // Status reads answered with state 1 after each arming.
    void SetBusyPolls(std::size_t polls);
    // Status reads answered with state 2 after the busy polls, the count
    // being `words` (at most the recording's size).
    void SetPartialPolls(std::size_t polls, std::size_t words);

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Generator = std::function<std::uint16_t(std::size_t index)>;
    // The stream used by armings for trace mode 2; an empty generator: none.
    // No clock: the steady clock.
    void SetStream(Generator generator, double wordsPerSecond, Clock clock = {});
    // The drive's own signals, recorded as it runs. The source is called
    // under the recorder's lock and must not call the recorder.
    class LiveSource {
    public:
        virtual ~LiveSource() = default;
        // An arming with the whole set-up image: whether the source records.
        virtual bool Arm(const std::vector<std::uint8_t>& setUp) = 0;
        // A read of the trace block arrived (armed or not).
        virtual void OnTraceRead() = 0;
        // 2 streaming, 1 capturing, 0 captured.
        virtual std::uint32_t TraceState() = 0;
        // Words recorded and not yet taken (none while capturing), and the
        // oldest of them.
        virtual std::size_t Readable() = 0;
        virtual std::uint16_t Take() = 0;
    };
    // None: no live source.
    void SetLiveSource(std::shared_ptr<LiveSource> source);

    // Words the stream recorded since its arming (read or not).
    std::size_t StreamedWords() const;

    std::size_t Armings() const;
    // The set-up image as last written (zeros before).
    std::vector<std::uint8_t> SetUpImage() const;
    // Recorded words handed out since the last arming.
    std::size_t WordsDelivered() const;
    // Sample reads answered, and reads refused for their size.
    std::size_t SampleReads() const;
    std::size_t RefusedReads() const;
    // The largest read answered, in words.
    std::size_t LargestRead() const;

private:
    struct State;

    DriveSimulator& drive_;
    // Shared with the drive's handlers, which may still run while the
    // recorder goes.
    std::shared_ptr<State> s_;
    CanObjectDevices served_;
};

}  // namespace drivesim

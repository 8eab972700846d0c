// The simulated drive's trace recorder in frames, without a terminal: a
// partial-buffer report before the recording completes, and a streamed
// recording that grows on the recorder's clock and is read from the front
// without end.

#include "tools/drivesim/ScopeTraceRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace scope_trace_recorder_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::DriveSimulator;
using drivesim::ScopeTraceRecorder;

constexpr std::size_t kHeader = 8;

class Recorder : public ::testing::Test {
protected:
    // The data of the drive's answer to a read of `words` trace words.
    Bytes Read(std::uint8_t words)
    {
        const auto answer = sim.AnswerFrame(drivesim::FrameMessage(
            {0x3F, static_cast<std::uint8_t>(1 | Sequence()), ScopeTraceRecorder::kTraceIndex, 0x00, words}, {}));
        EXPECT_TRUE(answer);
        if (!answer || answer->size() < kHeader + 2)
            return {};
        EXPECT_EQ((*answer)[3], drivesim::kStatusSuccess);
        return Bytes(answer->begin() + kHeader, answer->end() - 2);
    }
    std::pair<int, int> Status()
    {
        const Bytes data = Read(2);
        if (data.size() < 4)
            return {-1, -1};
        return {data[0] | data[1] << 8, data[2] | data[3] << 8};
    }
    void Arm(std::uint16_t traceMode, std::size_t selectors = 0, std::uint16_t bufferWords = 0)
    {
        Bytes setUp(ScopeTraceRecorder::kSetUpBytes, 0);
        setUp[0] = static_cast<std::uint8_t>(traceMode);
        setUp[16] = static_cast<std::uint8_t>(bufferWords & 0xFF);
        setUp[17] = static_cast<std::uint8_t>(bufferWords >> 8);
        for (std::size_t k = 0; k < selectors; ++k)
            setUp[18 + 2 * k] = static_cast<std::uint8_t>(k + 1);
        const auto answer = sim.AnswerFrame(
            drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(2 | Sequence()), ScopeTraceRecorder::kSetUpIndex,
                                    0x00, static_cast<std::uint8_t>(setUp.size() / 2)},
                                   setUp));
        ASSERT_TRUE(answer);
        ASSERT_EQ((*answer)[3], drivesim::kStatusSuccess);
    }
    std::uint8_t Sequence()
    {
        sequence = static_cast<std::uint8_t>((sequence + 4) & 0x3C);
        return sequence;
    }
    static int Word(const Bytes& data, std::size_t i) { return data[2 * i] | data[2 * i + 1] << 8; }

    DriveSimulator sim;
    ScopeTraceRecorder recorder{sim, 54};
    std::uint8_t sequence = 0;
};

TEST_F(Recorder, APartialBufferIsReportedWithItsWordCountBeforeTheRecordingCompletes)
{
    recorder.SetRecording(std::vector<std::uint16_t>(30, 7));
    recorder.SetBusyPolls(1);
    recorder.SetPartialPolls(2, 12);
    Arm(3);
    EXPECT_EQ(Status(), std::make_pair(1, 0));
    EXPECT_EQ(Status(), std::make_pair(2, 12));
    EXPECT_EQ(Status(), std::make_pair(2, 12));
    EXPECT_EQ(Status(), std::make_pair(0, 30));
}

// A captured trace holds what the drive's buffer holds, however long the
// recording; every arming records from the recording's start again.
TEST_F(Recorder, ACapturedTraceEndsWhereTheBufferOfItsSetUpEnds)
{
    std::vector<std::uint16_t> recording;
    for (std::uint16_t i = 1; i <= 300; ++i)
        recording.push_back(i);
    recorder.SetRecording(recording);
    for (int arming = 0; arming < 2; ++arming) {
        SCOPED_TRACE(arming);
        Arm(4, 3, 48);
        EXPECT_EQ(Status(), std::make_pair(0, 48));
        // A 53-word packet carries the 48 words and no more.
        const Bytes packet = Read(56);
        ASSERT_EQ(packet.size(), 2 * 56u);
        EXPECT_EQ(Word(packet, 2), 48);
        for (std::size_t i = 0; i < 53; ++i)
            EXPECT_EQ(Word(packet, 3 + i), i < 48 ? static_cast<int>(i + 1) : 0) << i;
        EXPECT_EQ(Status(), std::make_pair(0, 48));
        EXPECT_EQ(Word(Read(56), 2), 0) << "nothing past the buffer";
    }
    // No buffer size: the whole recording.
    Arm(4, 3);
    EXPECT_EQ(Status(), std::make_pair(0, 300));
}

TEST_F(Recorder, AStreamGrowsOnItsClockAndIsReadFromTheFrontWithoutEnd)
{
    std::chrono::steady_clock::time_point now{};
    recorder.SetRecording({1, 2, 3});
    recorder.SetStream([](std::size_t i) { return static_cast<std::uint16_t>(i * 3); }, 1000.0, [&] { return now; });

    // Another trace mode records the plain recording.
    Arm(3);
    EXPECT_EQ(Status(), std::make_pair(0, 3));

    Arm(2);
    EXPECT_EQ(Status(), std::make_pair(2, 0));
    now += std::chrono::milliseconds(50);
    EXPECT_EQ(Status(), std::make_pair(2, 50));
    // A 53-word packet holds the 50 words recorded, in order.
    Bytes packet = Read(56);
    ASSERT_EQ(packet.size(), 2 * 56u);
    EXPECT_EQ(Word(packet, 2), 50);
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(Word(packet, 3 + i), static_cast<int>(i * 3)) << i;
    EXPECT_EQ(Status(), std::make_pair(2, 0));

    // The next packet continues where the last one ended.
    now += std::chrono::seconds(1);
    EXPECT_EQ(Status(), std::make_pair(2, 1000));
    packet = Read(255);
    EXPECT_EQ(Word(packet, 2), 252);
    EXPECT_EQ(Word(packet, 3), 150);
    EXPECT_EQ(Status(), std::make_pair(2, 1000 - 252));
    EXPECT_EQ(recorder.StreamedWords(), 1050u);

    // A long run never ends; the count saturates.
    now += std::chrono::hours(10);
    EXPECT_EQ(Status(), std::make_pair(2, 0xFFFF));
    packet = Read(255);
    EXPECT_EQ(Word(packet, 2), 252);
    EXPECT_EQ(Word(packet, 3), static_cast<int>((302 * 3) & 0xFFFF));

    // Rows of three words: a packet holds whole rows only.
    Arm(2, 3);
    now += std::chrono::milliseconds(50);
    packet = Read(56);
    EXPECT_EQ(Word(packet, 2), 48);
    EXPECT_EQ(Word(packet, 3 + 48), 0);
    EXPECT_EQ(Status(), std::make_pair(2, 2));
}

}  // namespace scope_trace_recorder_test
}  // namespace

#pragma once
// Requests to a simulated drive in frames, for the tests of its moving
// motor: each an access that runs the drive's time on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/drivesim/SimFrame.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace drive_frames {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& image, std::size_t at, std::uint32_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class DriveFrames {
public:
    static constexpr std::uint16_t kStatusHistory = 0x03;

    // The whole answer frame (empty when the drive stayed silent).
    Bytes Send(std::uint8_t operation, std::uint16_t index, const Bytes& data, std::uint8_t words)
    {
        sequence_ = static_cast<std::uint8_t>((sequence_ + 4) & 0x3C);
        const auto answer = Target().Sim().AnswerFrame(drivesim::FrameMessage(
            {0x3F, static_cast<std::uint8_t>(operation | sequence_), static_cast<std::uint8_t>(index & 0xFF),
             static_cast<std::uint8_t>(index >> 8), words},
            data));
        EXPECT_TRUE(answer);
        return answer.value_or(Bytes{});
    }
    void Write(std::uint16_t index, const Bytes& data)
    {
        const Bytes answer = Send(2, index, data, static_cast<std::uint8_t>(data.size() / 2));
        ASSERT_GT(answer.size(), 3u);
        ASSERT_EQ(answer[3], drivesim::kStatusSuccess);
    }
    // Accesses that only let the drive's time run on.
    void Tick(int accesses = 1)
    {
        for (int i = 0; i < accesses; ++i)
            Send(1, kStatusHistory, {}, 2);
    }

protected:
    virtual ~DriveFrames() = default;
    virtual drivesim::SimulatedDrive& Target() = 0;

private:
    std::uint8_t sequence_ = 0;
};

}  // namespace drive_frames

#pragma once
// A virtual CAN bus of its own for one test: a fresh folder, chosen for the
// process while the test runs, and a listening node that records every
// frame on the bus at its rate.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/can/CanLib.h"

struct BusFrame {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const BusFrame&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BusFrame& frame)
{
    out << std::hex << "0x" << frame.id << ":";
    for (std::uint8_t b : frame.data)
        out << " " << static_cast<int>(b);
    return out << std::dec;
}

class CanBusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-can-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        qvx::can::SetVirtualCanFolder(folder_);
        canInitializeLibrary();
    }
    void TearDown() override
    {
        if (listener_ >= 0)
            canClose(listener_);
        qvx::can::SetVirtualCanFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A node that only listens, at `freq`, on bus 0.
    void Listen(std::int32_t freq = canBITRATE_1M)
    {
        listener_ = canOpenChannel(0, 0);
        ASSERT_GE(listener_, 0);
        ASSERT_EQ(canSetBusParams(listener_, freq, 0, 0, 0, 0, 0), canOK);
        ASSERT_EQ(canBusOn(listener_), canOK);
    }

    // The frames heard so far, waiting a little for stragglers.
    // The frames heard until the bus stays quiet for `wait`; the first
    // `expected` frames are waited for up to two seconds each, so that a
    // loaded machine's late frame is not counted with the next exchange.
    std::vector<BusFrame> Heard(std::chrono::milliseconds wait = std::chrono::milliseconds(100),
                                std::size_t expected = 0)
    {
        std::vector<BusFrame> frames;
        std::int32_t id = 0;
        std::uint8_t data[8] = {};
        std::uint32_t dlc = 0;
        for (;;) {
            const std::uint32_t limit = frames.size() < expected ? 2000u : static_cast<std::uint32_t>(wait.count());
            if (canReadWait(listener_, &id, data, &dlc, nullptr, nullptr, limit) != canOK)
                return frames;
            frames.push_back({static_cast<std::uint32_t>(id), {data, data + dlc}});
        }
    }

    // The frames heard with identifier `id`.
    std::vector<BusFrame> HeardOn(std::uint32_t id)
    {
        std::vector<BusFrame> on;
        for (const BusFrame& frame : Heard())
            if (frame.id == id)
                on.push_back(frame);
        return on;
    }

    // Nodes on bus 0 just now.
    std::size_t NodesOnBus() const
    {
        std::size_t count = 0;
        std::error_code ignored;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_ + "/bus0", ignored))
            ++count;
        return count;
    }

    std::string folder_;
    canHandle listener_ = -1;
};

// Packets unpacked into the trace block on one thread while another
// converts and removes what has arrived, both as fast as they can: every
// word comes out once and in order, none removed between a copy and a
// removal. One-word packets, so that words arrive between any two steps of
// the converting thread; three rounds, as one round may pass by luck on a
// conversion that removes more than it copied.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/ScopeUserData.h"
#include "server/store/DriveParameterStore.h"

namespace {

TEST(ScopeTraceThreads, UnpackingAndConvertingRaceLosesNoWord)
{
    CDriveParameterStore store;
    ASSERT_EQ(store.ApplyFirmwareVersion("X 2304.0", true), 1);  // level 54: packets
    ASSERT_EQ(store.SetParameterValueInt(0x60008, 3), 0);        // one 16-bit channel
    for (int32_t k = 1; k < 8; ++k)
        ASSERT_EQ(store.SetParameterValueInt(0x60008 + k, 0), 0);
    auto* trace = dynamic_cast<CScopeTraceData*>(store.BlockAt(0x04));
    auto* view = dynamic_cast<CScopeUserData*>(store.ViewAt(0x8000));
    ASSERT_NE(trace, nullptr);
    ASSERT_NE(view, nullptr);
    // One raw count in user units: the trigger level of raw 2^20.
    ASSERT_EQ(store.SetParameterValueInt(0x80000001, 3), 0);
    ASSERT_EQ(store.SetParameterValueInt(0x60002, 1 << 20), 0);
    double level = 0;
    ASSERT_EQ(store.GetParameterValueDouble(0x80000002, level), 0);
    const double perCount = level / (1 << 20);
    ASSERT_GT(perCount, 0.0);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        trace->ClearSamples(0);
        constexpr std::size_t kPackets = 60000;
        constexpr std::size_t kWordsPerPacket = 1;
        const auto word = [](std::size_t i) { return static_cast<uint16_t>(1 + i % 30000); };
        std::atomic<bool> written{false};
        std::thread writer([&] {
            const UnitScalingTable units;
            for (std::size_t p = 0; p < kPackets; ++p) {
                ByteList reply = {0, 0, 0, 0, kWordsPerPacket, 0};
                for (std::size_t w = 0; w < kWordsPerPacket; ++w) {
                    const uint16_t v = word(p * kWordsPerPacket + w);
                    reply.push_back(static_cast<uint8_t>(v));
                    reply.push_back(static_cast<uint8_t>(v >> 8));
                }
                trace->UnpackValues(reply, 0x40083, 0, units);
            }
            written = true;
        });

        // More rows asked than have arrived, most of the time: rows not there
        // come out as 0 (no word written is 0).
        std::vector<uint16_t> seen;
        std::vector<double> out(7);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            const bool last = written;
            const std::size_t n = view->GetScaledTraceData(static_cast<int32_t>(out.size()), out.data());
            std::size_t k = 0;
            for (; k < n && out[k] != 0.0; ++k)
                seen.push_back(static_cast<uint16_t>(std::lround(out[k] / perCount)));
            const bool gap =
                std::any_of(out.begin() + static_cast<std::ptrdiff_t>(k), out.end(), [](double v) { return v != 0.0; });
            if (n != out.size() || gap) {
                ADD_FAILURE() << n << " values, or a row missing in the middle";
                break;
            }
            if (last && trace->SampleByteCount() == 0)
                break;
        }
        writer.join();
        ASSERT_EQ(seen.size(), kPackets * kWordsPerPacket);
        for (std::size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], word(i)) << i;
    }
}

}  // namespace

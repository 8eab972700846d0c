// The encoder wiring check's arithmetic, no drive: the direction of three
// readings with at most one counter wrap, the polarity it confirms or
// changes, the pole pairs and corrected counts per cycle, the zero angle
// with its wrapped mean, and the shift that takes a reading to counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/config/EncoderWiringCheck.h"
#include "app/connection/AutoCommDriveCalls.h"
#include "platform/com/ComPtr.h"

namespace {

using namespace qvx_config;

TEST(WiringCheckArithmetic, PolarityFromThreeReadings)
{
    struct Row {
        const char* name;
        std::uint32_t e0, e1, e2;
        bool rising;
    };
    const Row rows[] = {
        {"rising", 100, 200, 300, true},
        {"a wrap between 85 and 175 degrees", 4294967000u, 4294967200u, 200, true},  // e2 < e0 < e1
        {"a wrap between 0 and 85 degrees", 4294967200u, 100, 300, true},            // e1 < e2 < e0
        {"falling", 300, 200, 100, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WiringSamplesRise(r.e0, r.e1, r.e2), r.rising);
        for (int before : {0, 1}) {
            EncoderWiringCheckData data;
            data.wiringPolarity = before;
            ApplyWiringPolarity(r.rising, data);
            EXPECT_EQ(data.wiringPolarity, r.rising ? 1 : 0) << before;
            EXPECT_EQ(data.polarityConfirmed, before == (r.rising ? 1 : 0) ? 1 : 0) << before;
        }
    }
}

TEST(WiringCheckArithmetic, PolePairsAndCorrectedCounts)
{
    struct Row {
        double r, c;
        std::uint32_t pairs;
        double corrected;
    };
    const Row rows[] = {{4000, 1000, 4, 1000}, {4000, 1005, 4, 1000}, {4000, 1030, 4, 1030}};
    for (const Row& r : rows) {
        const WiringPolePairs p = FindWiringPolePairs(r.r, r.c);
        EXPECT_EQ(p.pairs, r.pairs) << r.c;
        EXPECT_DOUBLE_EQ(p.countsPerCycle, r.corrected) << r.c;
    }
}

TEST(WiringCheckArithmetic, ZeroAngle)
{
    struct Row {
        const char* name;
        std::uint32_t e0, e3;
        double r, c;
        int polarity;
        double mean, angle;
    };
    const Row rows[] = {
        {"polarity 0", 1000, 3000, 4000, 1024, 0, 2000, 343.125},
        {"polarity 1", 1000, 3000, 4000, 1024, 1, 2000, 16.875},
        {"a wrap between two near readings", 4294967000u, 500, 4000, 1024, 0, 102, 35.859375},
        {"more than 128 revolutions apart", 100, 600100, 4000, 1000, 0, 812100, 36.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(WiringZeroMean(r.e0, r.e3, r.r), r.mean);
        EXPECT_NEAR(WiringZeroAngle(r.e0, r.e3, r.r, r.c, r.polarity), r.angle, 1e-9);
    }
    // The largest signed distance made positive does not overflow.
    EXPECT_DOUBLE_EQ(WiringZeroMean(0x80000000u, 0, 1.0), static_cast<double>((0x80000000u + 256u) % 4294967296u) / 2);
}

TEST(WiringCheckArithmetic, ShiftAndCountsPerCycleOfZeroOrLess)
{
    EXPECT_DOUBLE_EQ(WiringCheckShift(4, 1000.0), 4.0);
    EXPECT_DOUBLE_EQ(WiringCheckShift(6, 1000.0), 1.0);
    EXPECT_DOUBLE_EQ(WiringCheckShift(8, 1000.0), 0.25);
    // Exactly 0 counts per cycle: every reading becomes 0, which does not rise.
    EXPECT_DOUBLE_EQ(WiringCheckShift(6, 0.0), 0.0);
    EXPECT_EQ(ScaleWiringSample(123456, WiringCheckShift(6, 0.0)), 0u);
    EXPECT_FALSE(WiringSamplesRise(0, 0, 0));
    EXPECT_EQ(ScaleWiringSample(1000, 0.25), 250u);
    EXPECT_EQ(ScaleWiringSample(4294967295u, 4.0), 4294967292u);  // its low 32 bits
    // 0 or less is taken as 1e-14: the divisions stay finite.
    const WiringPolePairs p = FindWiringPolePairs(4000, -5);
    EXPECT_EQ(p.pairs, 65535u);
    EXPECT_TRUE(std::isfinite(WiringZeroAngle(10, 20, 4000, -5, 0)));
}

// The worker on the recording fake server: a failed server call and a
// sample the drive refused end the check without an escape, the run flag set.
TEST(WiringCheckWorker, AFailedCallOrARefusedSampleEndsTheCheck)
{
    struct Row {
        const char* name;
        std::function<void(FakePellix&)> arrange;
        WiringCheckEnd end;
    };
    const Row rows[] = {
        {"a failed server call", [](FakePellix& f) { f.Fail("ReadParameterVerifiedFromDrive", E_FAIL); },
         WiringCheckEnd::Failed},
        {"a refused sample", [](FakePellix& f) { f.SetAnswer("MessageVerifiedSentStatus", {.result = 1, .value = 5}); },
         WiringCheckEnd::PhaseDetectError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CComPtr<IPellix> pellix;
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        auto* fake = static_cast<FakePellix*>(pellix.p);
        row.arrange(*fake);
        VirtualDriveClock clock;
        qvx_drive::AutoCommStopToken flag;
        kv_drive::SetRotationStep(0.05);
        WiringCheckContext context;
        context.pellix = pellix.p;
        context.clock = &clock;
        context.stop = &flag;
        context.dumpFolder = ::testing::TempDir();
        EncoderWiringCheckData data;
        data.countsPerTorqueCycle = 1000;
        data.countsPerRevolution = 4000;
        const WiringCheckOutcome outcome = RunWiringCheckWorker(context, data);
        EXPECT_EQ(outcome.end, row.end);
        EXPECT_TRUE(flag.Stopped());
        // The generator set up and the 36 steps of the current before the
        // sample; after a refused one the current and the offset back to 0.
        EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), row.end == WiringCheckEnd::Failed ? 37u : 39u);
        // In drive time: one wait of 55 ms after each step, then the 1.5 s
        // settle before the sample.
        std::vector<int> pace(36, 55);
        pace.push_back(1500);
        const std::vector<int> pauses = clock.Pauses();
        ASSERT_GE(pauses.size(), pace.size());
        EXPECT_EQ(std::vector<int>(pauses.begin(), pauses.begin() + static_cast<std::ptrdiff_t>(pace.size())), pace);
        kv_drive::SetRotationStep(0.0);
    }
}

}  // namespace

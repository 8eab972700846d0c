// The simulated drive's waveform generator as the auto-commutation ramp
// drives it: the forward ramp, the reversed one, a change that continues
// from the present value, and the idle generator; the square wave of the
// waveform generator page.

#include <gtest/gtest.h>

#include <vector>

#include "tools/drivesim/WaveformGenerator.h"

namespace {
namespace waveform_generator_test {

using drivesim::WaveformGenerator;

constexpr std::uint32_t kPeriod = 1000;

WaveformGenerator::Settings Ramp()
{
    WaveformGenerator::Settings s;
    s.signalType = 2;
    s.amplitude = 0.9990234375;
    s.periodCount = kPeriod;
    s.offset = 0.49951171875;
    s.lowerHalfSlope = 1.0 / kPeriod;
    return s;
}

TEST(WaveformGenerator, TheRampRisesThroughTheCycleAndTheReversedOneFalls)
{
    WaveformGenerator g;
    g.Apply({4, 0, 0, 0.0, 0.0, 0.0, 0.0});  // idle: the offset alone
    EXPECT_EQ(g.Update(), 0.0);
    g.Apply(Ramp());
    // From 0 the output rises by about a thousandth of a cycle an update.
    double previous = g.Output();
    EXPECT_NEAR(previous, 0.0, 1e-3);
    int wraps = 0;
    for (std::uint32_t i = 0; i < 3 * kPeriod + 250; ++i) {
        const double out = g.Update();
        EXPECT_GE(out, -1e-9);
        EXPECT_LT(out, 1.0);
        if (out < previous)
            ++wraps;
        else
            EXPECT_NEAR(out - previous, 0.9990234375 / kPeriod, 1e-9);
        previous = out;
    }
    EXPECT_EQ(wraps, 3);

    // Reversed from where it is: duty above the period, falling slope.
    const double at = g.Output();
    WaveformGenerator::Settings back = Ramp();
    back.dutyCycleCompareCount = kPeriod + 1;
    back.lowerHalfSlope = 0.0;
    back.upperHalfSlope = 1.0 / (kPeriod + 1);
    g.Apply(back);
    EXPECT_EQ(g.Output(), at);
    const double next = g.Update();
    EXPECT_NEAR(at - next, 0.9990234375 / (kPeriod + 1), 1e-9);

    // Put back: amplitude 0 holds the offset.
    g.Apply({0, 0, 0, 0.0, 0.0, 0.0, 0.0});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g.Update(), 0.0);
    EXPECT_EQ(WaveformGenerator::UpdatesPerSecond(20.0), 10000.0);
}

TEST(WaveformGenerator, ASquareWaveHoldsItsLowLevelForTheDutyCountThenItsHighLevel)
{
    // 10 updates a period, 4 of them low; amplitude 2 about offset 0.5.
    WaveformGenerator g;
    g.Apply({WaveformGenerator::kSquare, 10, 4, 2.0, 0.5, 0.0, 0.0});
    std::vector<double> outputs;
    for (int i = 0; i < 20; ++i)
        outputs.push_back(g.Update());
    // The phase after each update: 1, 2, ..., 9, 0, 1, ...
    for (int i = 0; i < 20; ++i) {
        const int phase = (i + 1) % 10;
        EXPECT_EQ(outputs[static_cast<std::size_t>(i)], phase < 4 ? -0.5 : 1.5) << i;
    }
}

}  // namespace waveform_generator_test
}  // namespace

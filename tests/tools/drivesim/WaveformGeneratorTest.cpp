// The simulated drive's waveform generator as the auto-commutation ramp
// drives it: the forward ramp, the reversed one, a change that continues
// from the present value, and the idle generator; the square wave of the
// waveform generator page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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
    double previous = g.Angle();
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
    const double at = g.Angle();
    WaveformGenerator::Settings back = Ramp();
    back.dutyCycleCompareCount = kPeriod + 1;
    back.lowerHalfSlope = 0.0;
    back.upperHalfSlope = 1.0 / (kPeriod + 1);
    g.Apply(back);
    EXPECT_EQ(g.Angle(), at);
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

namespace {
namespace waveform_shapes_test {

using drivesim::WaveformGenerator;

// The settings the waveform generator page writes for a wave of `period`
// updates at 50 percent symmetry: the compare count, and the slopes of the
// type (a triangle's share of the half an update, a sine's table steps).
WaveformGenerator::Settings PageWave(std::int32_t type, std::uint32_t period, double amplitude, double offset)
{
    const auto a = static_cast<double>(period);
    const auto c = static_cast<std::uint32_t>(std::trunc(a - a * 50.0 * 0.01 + 1.0));
    const double unit = type == WaveformGenerator::kSine ? 512.0 / 16384.0 : 1.0;
    return {type, period, c, amplitude, offset, unit / (a - c), unit / c};
}

// The least-squares fit of offset + s sin + k cos at one cycle a period
// to a period's outputs: the largest residual and the fitted amplitude.
struct Fit {
    double amplitude = 0.0;
    double mean = 0.0;
    double worst = 0.0;
};

Fit FitSine(const std::vector<double>& samples)
{
    const double n = static_cast<double>(samples.size());
    double mean = 0.0;
    double s = 0.0;
    double k = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / n;
        mean += samples[i] / n;
        s += 2.0 * samples[i] * std::sin(angle) / n;
        k += 2.0 * samples[i] * std::cos(angle) / n;
    }
    Fit fit{std::hypot(s, k), mean, 0.0};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / n;
        fit.worst = std::max(fit.worst, std::fabs(samples[i] - (mean + s * std::sin(angle) + k * std::cos(angle))));
    }
    return fit;
}

TEST(WaveformGeneratorShapes, TheTriangleAndTheSineOfThePageSpanTheAmplitudeAboutTheOffset)
{
    constexpr std::uint32_t kPeriod = 400;
    // A sine: its samples are a sine of the amplitude's half about the offset.
    WaveformGenerator sine;
    sine.Apply(PageWave(WaveformGenerator::kSine, kPeriod, 0.2, 0.05));
    std::vector<double> samples;
    for (std::uint32_t i = 0; i < kPeriod; ++i) {
        sine.Update();
        samples.push_back(sine.Output());
    }
    const Fit fit = FitSine(samples);
    EXPECT_NEAR(fit.amplitude, 0.1, 1e-3);
    EXPECT_NEAR(fit.mean, 0.05, 1e-3);
    EXPECT_LT(fit.worst, 2e-3);

    // A triangle: straight from its top to its bottom through the first
    // half, back through the second; no step anywhere.
    WaveformGenerator triangle;
    triangle.Apply(PageWave(WaveformGenerator::kTriangle, kPeriod, 0.2, 0.05));
    double previous = triangle.Output();
    EXPECT_NEAR(previous, 0.15, 1e-9);
    double lowest = previous;
    double highest = previous;
    for (std::uint32_t i = 0; i < 2 * kPeriod; ++i) {
        const double now = (triangle.Update(), triangle.Output());
        EXPECT_LE(std::fabs(now - previous), 0.2 / (kPeriod / 2 - 1) + 1e-9) << i;
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
        previous = now;
    }
    EXPECT_NEAR(lowest, -0.05, 1e-9);
    EXPECT_NEAR(highest, 0.15, 1e-9);
    // DC and the idle generator: the offset.
    triangle.Apply({0, kPeriod, kPeriod / 2, 0.2, 0.05, 0.0, 0.0});
    EXPECT_EQ(triangle.Output(), 0.05);
}

}  // namespace waveform_shapes_test
}  // namespace

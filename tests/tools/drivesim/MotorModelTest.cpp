// The simulated motor: what its encoder, halls and index report for a
// forced electrical angle, and the trace words and values derived from it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "tools/drivesim/MotorModel.h"

namespace {
namespace motor_model_test {

using drivesim::MotorModel;

TEST(MotorModel, EncoderAndAngleFollowTheForcedAngleInBothWirings)
{
    struct Row {
        int sign;
        std::int32_t zero;
    };
    for (const Row row : {Row{1, 0}, Row{-1, 0}, Row{1, -70000}, Row{-1, 123456}}) {
        MotorModel::Config config;
        config.countsPerCycle = 4000.0;
        config.encoderSign = row.sign;
        config.countAtZero = row.zero;
        MotorModel motor(config);
        struct Point {
            double degrees;
            std::uint16_t word;
            std::int64_t counts;
        };
        for (const Point p : {Point{0.0, 0, 0}, Point{90.0, 16384, 1000}, Point{359.0, 65354, 3989},
                              Point{720.0, 0, 8000}, Point{450.0, 16384, 5000}, Point{-90.0, 49152, -1000}}) {
            const MotorModel::Sample s = motor.Step(p.degrees);
            EXPECT_EQ(s.angle, p.word) << p.degrees;
            EXPECT_EQ(s.encoder, row.zero + row.sign * p.counts) << p.degrees << " sign " << row.sign;
        }
    }
}

// The hall state met at the centre of every sector, turning forward.
std::vector<int> StatesAtCentres(const MotorModel::Config& config)
{
    MotorModel motor(config);
    std::vector<int> states;
    for (int sector = 0; sector < 6; ++sector)
        states.push_back(motor.Step(config.hallPhase + 30.0 + 60.0 * sector).hall);
    return states;
}

TEST(MotorModel, HallTablesAndFaults)
{
    MotorModel::Config config;
    config.hallPhase = 31.0;
    EXPECT_EQ(StatesAtCentres(config), (std::vector<int>{1, 3, 2, 6, 4, 5}));
    config.hallTable = MotorModel::kHall60;
    EXPECT_EQ(StatesAtCentres(config), (std::vector<int>{1, 3, 7, 6, 4, 0}));

    config.hallTable = MotorModel::kHall120;
    config.stuckSensor = 1;  // signal 2 stuck off
    EXPECT_EQ(StatesAtCentres(config), (std::vector<int>{1, 1, 0, 4, 4, 5}));
    config.stuckOn = true;
    EXPECT_EQ(StatesAtCentres(config), (std::vector<int>{3, 3, 2, 6, 6, 7}));

    config.stuckSensor = -1;
    config.mergedSector = 1;  // 1 goes straight to 2: two signals in one sample
    EXPECT_EQ(StatesAtCentres(config), (std::vector<int>{1, 1, 2, 6, 4, 5}));

    // The edge between two sectors lies at the phase plus 60 degrees.
    config.mergedSector = -1;
    MotorModel motor(config);
    EXPECT_EQ(motor.Step(90.9).hall, 1);
    EXPECT_EQ(motor.Step(91.1).hall, 3);
    EXPECT_EQ(motor.Step(90.9).hall, 1);
}

TEST(MotorModel, JitteredEdgesMoveButNeverChatter)
{
    MotorModel::Config config;
    config.hallJitter = 20.0;
    config.seed = 7;
    MotorModel motor(config);
    int previous = motor.Step(30.0).hall;
    std::vector<double> edges;
    for (double a = 30.25; a <= 3630.0; a += 0.25) {
        const int state = motor.Step(a).hall;
        if (state != previous)
            edges.push_back(a);
        previous = state;
    }
    // One change per sector, each within the jitter of its place, and not
    // all of them at it.
    ASSERT_EQ(edges.size(), 60u);
    double largest = 0.0;
    for (double e : edges) {
        const double off = e - std::round(e / 60.0) * 60.0;
        EXPECT_LE(std::fabs(off), 20.25) << e;
        largest = std::fmax(largest, std::fabs(off));
    }
    EXPECT_GT(largest, 5.0);
}

TEST(MotorModel, IndexPulsesLatchTheCountWhereTheyLieInEitherDirection)
{
    MotorModel::Config config;
    config.polePairs = 4;
    config.countsPerCycle = 1000.0;  // 4000 counts a revolution
    config.countAtZero = 50;
    config.indexAngles = {45.0, 225.0};  // two a revolution
    MotorModel motor(config);
    std::vector<std::int32_t> captures;
    std::int32_t last = motor.Step(0.0).capture;
    EXPECT_EQ(last, 0);
    auto record = [&](double a) {
        const std::int32_t c = motor.Step(a).capture;
        if (c != last)
            captures.push_back(c);
        last = c;
    };
    for (double a = 1.0; a <= 2880.0; a += 1.0)  // two revolutions forward
        record(a);
    for (double a = 2879.0; a >= 800.0; a -= 1.0)
        record(a);
    // Mechanical 45 degrees = electrical 180 = 500 counts; 225 = 2500; then a
    // revolution on. A pulse is one count wide: turning back, each latches
    // the count at its other edge, the first one met included.
    EXPECT_EQ(captures, (std::vector<std::int32_t>{550, 2550, 4550, 6550, 6551, 4551, 2551}));

    config.indexAngles.clear();
    MotorModel none(config);
    for (double a = 0.0; a <= 2880.0; a += 1.0)
        EXPECT_EQ(none.Step(a).capture, 0);
}

TEST(MotorModel, LagAndStall)
{
    MotorModel::Config config;
    config.lag = 5.0;
    MotorModel lagging(config);
    lagging.Step(100.0);
    lagging.Step(110.0);
    EXPECT_DOUBLE_EQ(lagging.RotorAngle(), 105.0);
    lagging.Step(100.0);  // turning back, the rotor trails on the other side
    EXPECT_DOUBLE_EQ(lagging.RotorAngle(), 105.0);

    config.lag = 0.0;
    config.stalled = true;
    config.encoderNoise = 2;
    config.indexAngles = {10.0};
    MotorModel stalled(config);
    const MotorModel::Sample first = stalled.Step(40.0);
    std::set<std::int32_t> counts;
    for (double a = 40.0; a < 4000.0; a += 2.0) {
        const MotorModel::Sample s = stalled.Step(a);
        EXPECT_EQ(s.hall, first.hall);
        EXPECT_EQ(s.capture, 0);
        EXPECT_LE(std::abs(s.encoder - stalled.CountAt(40.0)), 2);
        counts.insert(s.encoder);
    }
    EXPECT_GT(counts.size(), 1u);  // the noise is there
}

TEST(MotorModel, TraceWordsAndValuesInBothLayouts)
{
    MotorModel::Config config;
    config.countAtZero = -70000;  // a negative count: high half 0xFFFE
    config.indexAngles = {0.25};
    config.hallPhase = 31.0;
    MotorModel motor(config);
    const std::vector<MotorModel::Sample> samples = drivesim::RunSweep(motor, {0.0, 2.0, 2, 4});
    ASSERT_EQ(samples.size(), 4u);
    // Forced angles 0, 2, 0, -2: the sweep turns back from the third sample on.
    EXPECT_EQ(samples[1].angle, 364);
    EXPECT_EQ(samples[2].angle, 0);
    EXPECT_EQ(samples[3].angle, 65172);

    const std::vector<std::uint16_t> full = drivesim::TraceWords(samples, drivesim::MotorTraceLayout::Full);
    ASSERT_EQ(full.size(), 24u);
    const auto encoder = static_cast<std::uint32_t>(samples[1].encoder);
    const auto capture = static_cast<std::uint32_t>(samples[1].capture);
    EXPECT_EQ(std::vector<std::uint16_t>(full.begin() + 6, full.begin() + 12),
              (std::vector<std::uint16_t>{364, samples[1].hall, static_cast<std::uint16_t>(encoder & 0xFFFF),
                                          static_cast<std::uint16_t>(encoder >> 16),
                                          static_cast<std::uint16_t>(capture & 0xFFFF),
                                          static_cast<std::uint16_t>(capture >> 16)}));
    EXPECT_EQ(full[9], 0xFFFE);
    const std::vector<std::uint16_t> brief = drivesim::TraceWords(samples, drivesim::MotorTraceLayout::Short);
    ASSERT_EQ(brief.size(), 20u);
    EXPECT_EQ(std::vector<std::uint16_t>(brief.begin() + 5, brief.begin() + 10),
              std::vector<std::uint16_t>({full[6], full[8], full[9], full[10], full[11]}));

    const std::vector<double> values = drivesim::TraceValues(samples, drivesim::MotorTraceLayout::Full);
    ASSERT_EQ(values.size(), 16u);
    EXPECT_DOUBLE_EQ(values[4], 364 * 360.0 / 65536.0);
    EXPECT_EQ(values[5], samples[1].hall);
    EXPECT_EQ(values[6], samples[1].encoder);
    EXPECT_EQ(values[7], samples[1].capture);
    EXPECT_EQ(values[6], -70000 + 22);  // 2 degrees of 4000 counts a cycle, rounded
    EXPECT_EQ(values[7], -70000 + 11);  // the index at electrical 1 degree
    const std::vector<double> shortValues = drivesim::TraceValues(samples, drivesim::MotorTraceLayout::Short);
    ASSERT_EQ(shortValues.size(), 12u);
    EXPECT_EQ(std::vector<double>(shortValues.begin() + 3, shortValues.begin() + 6),
              std::vector<double>({values[4], values[6], values[7]}));
}

}  // namespace motor_model_test
}  // namespace

// The factory drive's motor under its own loops, in frames and in drive
// time: a velocity step answers as the loop's closed-loop figures say, a
// position move ends in its window, the bridge off stops driving the load,
// a following-error limit trips; the scope records the loops, streamed or
// captured around a trigger.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "DriveFrames.h"
#include "tools/drivesim/EventCounters.h"
#include "tools/drivesim/FactoryMotor.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/ServoModel.h"
#include "tools/drivesim/SimFrame.h"
#include "tools/drivesim/SimulatedDrive.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace {
namespace servo_motor_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::MovingMotor;
using drivesim::ServoModel;

constexpr std::uint16_t kAmplifierEnable = 0x01;
constexpr std::uint16_t kSelectionRequest = 0xD1;
constexpr std::uint16_t kFeedbackSensors = 0x0E;
constexpr double kSecondsPerAccess = 0.0005;
// 100 rpm of the factory motor (16000 counts a revolution), counts a second.
constexpr double kHundredRpm = 100.0 * 16000.0 / 60.0;
constexpr double kLoopRate = 10000.0;

using drive_frames::Put;

class ServoMotor : public ::testing::Test, public drive_frames::DriveFrames {
protected:
    drivesim::SimulatedDrive& Target() override { return *drive; }
    void Build(ServoModel::Limits limits = {}, drivesim::BoardOptions board = {})
    {
        drivesim::DriveSetup setup;
        setup.board = board;
        MovingMotor::Options options;
        options.secondsPerAccess = kSecondsPerAccess;
        options.limits = limits;
        setup.behaviours.motor = options;
        drive = std::make_unique<drivesim::SimulatedDrive>(setup);
    }
    // The loops the generator commands: 1 current, 2 velocity, 3 position.
    // The command source 1 (the waveform generator) or another (0: none).
    void Loops(std::uint16_t loops, std::uint8_t source = 1)
    {
        loops_ = loops;
        Write(kSelectionRequest, {static_cast<std::uint8_t>(loops << 1), 0, source, 0});
    }
    void Bridge(bool on) { Write(kAmplifierEnable, {static_cast<std::uint8_t>(on ? 0 : 1), 0}); }
    // An idle generator: its output is its offset (counts a loop sample in
    // velocity, counts in position, where its unit is 2^16 counts).
    void Command(double value)
    {
        if (loops_ >= 3)
            value /= 65536.0;
        Bytes image(26, 0);
        Put(image, 0, 4, 2);
        Put(image, 14, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536.0))), 4);
        Write(MovingMotor::kGeneratorIndex, image);
    }
    ServoModel Servo() { return drive->Motor()->Servo(); }

    std::unique_ptr<drivesim::SimulatedDrive> drive;
    std::uint16_t loops_ = 0;
};

TEST_F(ServoMotor, TheFactoryGainsGiveAWellDampedVelocityLoopAndTheStepFollowsItsFigures)
{
    Build();
    const ServoModel::Figures figures = Servo().VelocityFigures();
    // Well damped: no more than 20 percent overshoot, settled within 50 ms.
    EXPECT_GT(figures.damping, 0.7);
    EXPECT_LT(figures.overshoot, 0.2);
    EXPECT_GT(figures.overshoot, 0.0);
    EXPECT_LT(figures.settlingSeconds, 0.05);

    Loops(2);
    Command(0.0);
    Bridge(true);
    Tick(4);
    const double start = Servo().Seconds();
    Command(kHundredRpm / kLoopRate);
    double peak = 0.0;
    double settled = 0.0;
    for (int i = 0; i < 400; ++i) {
        Tick();
        const ServoModel servo = Servo();
        const double v = servo.Velocity() / kHundredRpm;
        peak = std::max(peak, v);
        if (std::fabs(v - 1.0) > 0.02)
            settled = servo.Seconds() - start;
    }
    const ServoModel servo = Servo();
    EXPECT_NEAR(servo.Velocity(), kHundredRpm, 0.01 * kHundredRpm);
    EXPECT_NEAR(servo.CommandedVelocity(), kHundredRpm, 1.0);
    // The model's overshoot and settling agree with the closed-loop figures
    // (the current loop and the sampling add a little lag).
    EXPECT_NEAR(peak - 1.0, figures.overshoot, 0.03);
    EXPECT_NEAR(settled, figures.settlingSeconds, 0.3 * figures.settlingSeconds + 0.002);

    // A softer velocity gain answers more slowly: the loop uses the gains
    // the drive holds now.
    Bytes velocity = drive->Sim().GetBlockImage(0x36).value();
    Put(velocity, 6, drivesim::FactoryMotor::kVelocityProportional / 4, 4);
    Write(0x36, velocity);
    EXPECT_NEAR(Servo().GetGains().velocityProportional, drivesim::FactoryMotor::kVelocityProportional / 4 / 65536.0,
                1e-9);
}

TEST_F(ServoMotor, APositionMoveEndsInItsWindowAndTheFeedbackShowsIt)
{
    Build();
    Loops(3);
    Bridge(true);
    Tick(2);
    const double target = Servo().Position() + 8000.0;
    Command(target);
    Tick(1200);  // 0.6 s
    const ServoModel servo = Servo();
    EXPECT_NEAR(servo.Position(), target, 10.0);
    EXPECT_LT(std::fabs(servo.Velocity()), 0.01 * kHundredRpm);
    EXPECT_FALSE(servo.FollowingErrorTripped());
    // The drive's feedback reading shows the rotor's position.
    const Bytes answer = Send(1, kFeedbackSensors, {}, 7);
    ASSERT_GE(answer.size(), 12u);
    const auto position = static_cast<std::int32_t>(answer[8] | answer[9] << 8 | answer[10] << 16 |
                                                    static_cast<std::uint32_t>(answer[11]) << 24);
    EXPECT_NEAR(position, target, 10.0);
}

TEST_F(ServoMotor, TheBridgeOffStopsDrivingTheLoadAndAQuickStopBringsItToRest)
{
    struct Row {
        const char* name;
        bool quickStop;
    };
    for (const Row row : {Row{"bridge off", false}, Row{"quick stop", true}}) {
        SCOPED_TRACE(row.name);
        Build();
        Loops(2);
        Bridge(true);
        Command(10.0 * kHundredRpm / kLoopRate);
        Tick(200);
        ASSERT_NEAR(Servo().Velocity(), 10.0 * kHundredRpm, 0.02 * 10.0 * kHundredRpm);
        if (row.quickStop)
            Write(kAmplifierEnable, {0x40, 0});
        else
            Bridge(false);
        Tick(1);
        const double before = Servo().Velocity();
        Tick(20);
        const ServoModel servo = Servo();
        if (row.quickStop) {
            // Decelerating at the quick-stop rate, then held at rest.
            EXPECT_LT(servo.Velocity(), before);
            Tick(400);
            EXPECT_NEAR(Servo().Velocity(), 0.0, 0.01 * kHundredRpm);
            EXPECT_TRUE(Servo().BridgeOn());
        } else {
            // No current; friction alone slows the load, far less than the loop would.
            EXPECT_EQ(servo.CurrentAmps(), 0.0);
            EXPECT_LT(servo.Velocity(), before);
            EXPECT_GT(servo.Velocity(), 0.5 * before);
        }
    }
}

TEST_F(ServoMotor, AFollowingErrorBeyondItsLimitTripsAndTurnsTheBridgeOff)
{
    struct Row {
        const char* name;
        double limit;
        bool trips;
    };
    for (const Row row : {Row{"tight", 100.0, true}, Row{"generous", 20000.0, false}}) {
        SCOPED_TRACE(row.name);
        ServoModel::Limits limits;
        limits.followingError = row.limit;
        Build(limits);
        Loops(3);
        Bridge(true);
        Tick(2);
        Command(Servo().Position() + 8000.0);
        Tick(600);
        const ServoModel servo = Servo();
        EXPECT_EQ(servo.FollowingErrorTripped(), row.trips);
        EXPECT_EQ(servo.BridgeOn(), !row.trips);
    }
}

// The present status (0x02) and its history (0x03): event 16j + b at bit b
// of word {3, 4, 5, 2, 1, 0}[j].
class ServoStatus : public ServoMotor {
protected:
    bool Event(std::uint16_t index, int event)
    {
        static constexpr std::size_t kWord[] = {3, 4, 5, 2, 1, 0};
        const Bytes answer = Send(1, index, {}, 6);
        const std::size_t at = 8 + 2 * kWord[event / 16];
        EXPECT_GT(answer.size(), at + 1);
        if (answer.size() <= at + 1)
            return false;
        return ((answer[at] | answer[at + 1] << 8) >> (event % 16) & 1) != 0;
    }
    bool Present(int event) { return Event(0x02, event); }
    bool Latched(int event) { return Event(kStatusHistory, event); }
    static constexpr int kZeroVelocity = 16;
    static constexpr int kAtCommand = 17;
    static constexpr int kFollowingError = 23;
    static constexpr int kOverSpeed = 55;
};

TEST_F(ServoStatus, AtCommandShowsWhenTheVelocityOrThePositionReachesItsCommandWithinItsWindow)
{
    Build();
    Loops(2);
    Command(0.0);
    Bridge(true);
    Tick(4);
    EXPECT_TRUE(Present(kZeroVelocity));
    EXPECT_TRUE(Present(kAtCommand));
    // A step of 100 rpm: neither at rest nor at its command at first, at
    // its command (within 30 rpm) once the loop has settled.
    Command(kHundredRpm / kLoopRate);
    Tick(2);
    EXPECT_FALSE(Present(kAtCommand));
    Tick(200);
    EXPECT_FALSE(Present(kZeroVelocity));
    EXPECT_TRUE(Present(kAtCommand));
    EXPECT_TRUE(Latched(kAtCommand));

    // A position move of half a revolution: in position only once it ends
    // within the window (100 counts).
    Loops(3);
    Command(Servo().Position());
    Tick(400);
    const double target = Servo().Position() + 8000.0;
    Command(target);
    Tick(2);
    EXPECT_FALSE(Present(kAtCommand));
    EXPECT_GT(std::fabs(Servo().FollowingError()), 100.0);
    Tick(1200);
    EXPECT_NEAR(Servo().Position(), target, 100.0);
    EXPECT_TRUE(Present(kAtCommand));
    EXPECT_TRUE(Present(kZeroVelocity));

    // The bridge off: nothing is at its command.
    Bridge(false);
    Tick(2);
    EXPECT_FALSE(Present(kAtCommand));
}

TEST_F(ServoStatus, TheTripsShowAsTheirEvents)
{
    ServoModel::Limits limits;
    limits.followingError = 100.0;
    Build(limits);
    Loops(3);
    Bridge(true);
    Tick(2);
    EXPECT_FALSE(Present(kFollowingError));
    Command(Servo().Position() + 8000.0);
    Tick(600);
    ASSERT_TRUE(Servo().FollowingErrorTripped());
    EXPECT_TRUE(Present(kFollowingError));
    EXPECT_TRUE(Latched(kFollowingError));
    EXPECT_FALSE(Present(kOverSpeed));
    // The bridge on again, commanded where the rotor stands, clears the
    // trip and its event with it.
    Bridge(false);
    Tick(2);
    Command(Servo().Position());
    Bridge(true);
    Tick(2);
    EXPECT_FALSE(Present(kFollowingError));

    // Current mode: a quarter of twice the peak current runs the motor away.
    Build();
    Loops(1);
    Bridge(true);
    Command(0.25);
    Tick(200);
    ASSERT_TRUE(Servo().OverSpeedTripped());
    EXPECT_TRUE(Present(kOverSpeed));
}

TEST_F(ServoMotor, TheDrivesOverSpeedLimitTripsWhenTheMotorCrossesIt)
{
    Build();
    Loops(1);
    Bridge(true);
    // A quarter of twice the peak current, 10 A: the motor runs away.
    Command(0.25);
    double fastest = 0.0;
    for (int i = 0; i < 200 && Servo().BridgeOn(); ++i) {
        Tick();
        fastest = std::max(fastest, std::fabs(Servo().Velocity()));
    }
    const ServoModel servo = Servo();
    EXPECT_TRUE(servo.OverSpeedTripped());
    EXPECT_FALSE(servo.BridgeOn());
    EXPECT_EQ(servo.CurrentAmps(), 0.0);
    // The factory's over-speed: 3000 rpm, crossed by no more than an access's worth.
    const double overSpeed = 3000.0 * 16000.0 / 60.0;
    EXPECT_GT(fastest, overSpeed);
    EXPECT_LT(fastest, 1.1 * overSpeed);
    // The bridge on again clears the trip.
    Bridge(false);
    Tick(400);
    Command(0.0);
    Bridge(true);
    Tick();
    EXPECT_FALSE(Servo().OverSpeedTripped());
    EXPECT_TRUE(Servo().BridgeOn());
}

TEST_F(ServoMotor, TheScopeAndTheVelocityReadingsShowTheLoops)
{
    Build();
    Loops(2);
    Bridge(true);
    Command(kHundredRpm / kLoopRate);
    Tick(200);
    // A streamed trace of velocity feedback and demand (low word, then high
    // word each), a sample every 10 switching periods.
    Bytes setUp(drivesim::ScopeTraceRecorder::kSetUpBytes, 0);
    Put(setUp, 0, 2, 2);
    Put(setUp, 14, 9, 2);
    const std::uint16_t selectors[] = {16, 17, 22, 23};
    for (std::size_t k = 0; k < 4; ++k)
        Put(setUp, 18 + 2 * k, selectors[k], 2);
    Write(drivesim::ScopeTraceRecorder::kSetUpIndex, setUp);
    Tick(20);
    // The status and a packet: its count word, then the words.
    const Bytes answer = Send(1, drivesim::ScopeTraceRecorder::kTraceIndex, {}, 28);
    ASSERT_GE(answer.size(), 8u + 2 * 28);
    const auto word = [&answer](std::size_t n) {
        return static_cast<std::uint32_t>(answer[8 + 2 * n] | answer[9 + 2 * n] << 8);
    };
    const std::uint32_t count = word(2);
    ASSERT_GE(count, 8u);
    const double perSample = kHundredRpm / kLoopRate * 65536.0;
    for (std::size_t sample = 0; sample < count / 4; ++sample) {
        const auto feedback = static_cast<std::int32_t>(word(3 + 4 * sample) | word(4 + 4 * sample) << 16);
        const auto demand = static_cast<std::int32_t>(word(5 + 4 * sample) | word(6 + 4 * sample) << 16);
        EXPECT_NEAR(feedback, perSample, 0.02 * perSample) << sample;
        EXPECT_NEAR(demand, perSample, 1.0) << sample;
    }
    // The velocity readings: feedback, measured, target, demand, error.
    const Bytes readings = Send(1, 0x11, {}, 14);
    ASSERT_GE(readings.size(), 8u + 20);
    const auto reading = [&readings](std::size_t n) {
        return static_cast<std::int32_t>(readings[8 + 4 * n] | readings[9 + 4 * n] << 8 | readings[10 + 4 * n] << 16 |
                                         static_cast<std::uint32_t>(readings[11 + 4 * n]) << 24);
    };
    EXPECT_NEAR(reading(0), perSample, 0.02 * perSample);
    EXPECT_NEAR(reading(2), perSample, 1.0);
    EXPECT_NEAR(reading(4), 0.0, 0.02 * perSample);
}

// The scope samples at the switching frequency, every Skip_Count + 1
// switching periods, as the program's time bases take it (500 microseconds
// a division at 20 kHz with Skip_Count 0 and ten samples a division): a
// velocity square wave of the generator, 51 updates down and 49 up, shows
// its halves over twice as many switching periods, here one sample an update.
TEST_F(ServoMotor, TheScopeSamplesEverySkipCountPlusOneSwitchingPeriods)
{
    Build();
    Loops(2);
    Bridge(true);
    Bytes square(26, 0);
    Put(square, 0, 1, 2);    // a square wave
    Put(square, 2, 100, 4);  // a period of 100 updates
    Put(square, 6, 51, 4);   // 51 of them in the lower half
    Put(square, 10, static_cast<std::uint32_t>(std::lround(2.0 * kHundredRpm / kLoopRate * 262144.0)), 4);
    Write(MovingMotor::kGeneratorIndex, square);
    Bytes setUp(drivesim::ScopeTraceRecorder::kSetUpBytes, 0);
    Put(setUp, 0, 2, 2);
    Put(setUp, 14, 1, 2);
    Put(setUp, 18, 20, 2);  // the velocity target, low word, then its high word
    Put(setUp, 20, 21, 2);
    Write(drivesim::ScopeTraceRecorder::kSetUpIndex, setUp);
    Tick(36);
    // The trace in packets of 102 words: the status, the packet's count
    // word, its words.
    std::vector<std::int32_t> targets;
    for (int packet = 0; packet < 4 && targets.size() < 150; ++packet) {
        const Bytes answer = Send(1, drivesim::ScopeTraceRecorder::kTraceIndex, {}, 105);
        ASSERT_GE(answer.size(), 8u + 2 * 3);
        const auto word = [&answer](std::size_t n) {
            return 8 + 2 * n + 1 < answer.size()
                       ? static_cast<std::uint32_t>(answer[8 + 2 * n] | answer[9 + 2 * n] << 8)
                       : 0u;
        };
        for (std::size_t n = 0; n + 1 < std::min<std::size_t>(word(2), 102); n += 2)
            targets.push_back(static_cast<std::int32_t>(word(3 + n) | word(4 + n) << 16));
    }
    ASSERT_GE(targets.size(), 100u);
    // Where the target changes sign: the lengths of whole halves between.
    std::vector<std::size_t> edges;
    for (std::size_t n = 1; n < targets.size(); ++n)
        if ((targets[n - 1] < 0) != (targets[n] < 0))
            edges.push_back(n);
    ASSERT_GE(edges.size(), 2u);
    for (std::size_t k = 1; k < edges.size(); ++k) {
        const std::size_t half = edges[k] - edges[k - 1];
        EXPECT_TRUE(half == 49 || half == 51) << half << " samples between edges " << k - 1 << " and " << k;
    }
}

TEST_F(ServoMotor, ACapturedTraceRecordsTheLoopsAroundItsTrigger)
{
    // Velocity feedback and demand (low word, then high word each), a row a
    // loop sample (every second switching period); 40 rows, 30 of them from
    // the trigger on; the trigger on the velocity target (the scope's
    // velocity preset).
    constexpr std::size_t kRows = 40;
    constexpr std::size_t kPostRows = 30;
    constexpr std::size_t kPreRows = kRows - kPostRows;
    const double perSample = kHundredRpm / kLoopRate * 65536.0;
    struct Row {
        const char* name;
        std::uint16_t mode;  // 3 at once, 10 up and 11 down through a signed 32-bit level
        double before;       // the commands before and after the step, in 100 rpm
        double after;
        double level;  // the trigger level, in 100 rpm
        bool triggers;
    };
    const Row rows[] = {
        {"up through the level", 10, 0.0, 1.0, 0.5, true},
        {"down through the level", 11, 0.0, -1.0, -0.5, true},
        {"a level the step never crosses", 10, 0.0, 1.0, 2.0, false},
        {"at once", 3, 1.0, 1.0, 0.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Build();
        Loops(2);
        Bridge(true);
        Command(row.before * kHundredRpm / kLoopRate);
        Tick(200);
        Bytes setUp(drivesim::ScopeTraceRecorder::kSetUpBytes, 0);
        Put(setUp, 0, row.mode, 2);
        Put(setUp, 2, 20, 2);
        Put(setUp, 4, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(row.level * perSample))), 4);
        Put(setUp, 10, kPostRows, 2);
        Put(setUp, 14, 1, 2);
        Put(setUp, 16, kRows * 4, 2);
        const std::uint16_t selectors[] = {16, 17, 22, 23};
        for (std::size_t k = 0; k < 4; ++k)
            Put(setUp, 18 + 2 * k, selectors[k], 2);
        Write(drivesim::ScopeTraceRecorder::kSetUpIndex, setUp);
        const auto status = [&] {
            const Bytes answer = Send(1, drivesim::ScopeTraceRecorder::kTraceIndex, {}, 2);
            EXPECT_GE(answer.size(), 12u);
            return answer.size() < 12u ? std::pair<int, int>{-1, -1}
                                       : std::pair<int, int>{answer[8] | answer[9] << 8, answer[10] | answer[11] << 8};
        };
        if (row.mode != 3) {
            // The rows before the trigger are there; no trigger yet.
            Tick(4);
            EXPECT_EQ(status(), (std::pair<int, int>{1, 0}));
        }
        Command(row.after * kHundredRpm / kLoopRate);
        Tick(10);
        if (!row.triggers) {
            EXPECT_EQ(status(), (std::pair<int, int>{1, 0}));
            continue;
        }
        EXPECT_EQ(status(), (std::pair<int, int>{0, static_cast<int>(kRows * 4)}));
        const Bytes answer = Send(1, drivesim::ScopeTraceRecorder::kTraceIndex, {}, 182);
        ASSERT_GE(answer.size(), 8u + 2 * 182);
        const auto word = [&answer](std::size_t n) {
            return static_cast<std::uint32_t>(answer[8 + 2 * n] | answer[9 + 2 * n] << 8);
        };
        ASSERT_EQ(word(2), kRows * 4);
        const auto feedback = [&](std::size_t r) {
            return static_cast<std::int32_t>(word(3 + 4 * r) | word(4 + 4 * r) << 16);
        };
        const auto demand = [&](std::size_t r) {
            return static_cast<std::int32_t>(word(5 + 4 * r) | word(6 + 4 * r) << 16);
        };
        for (std::size_t r = 0; r < kRows; ++r) {
            const double expected = (row.mode == 3 || r >= kPreRows ? row.after : row.before) * perSample;
            EXPECT_NEAR(demand(r), expected, 1.0) << r;
        }
        if (row.mode == 3)
            continue;
        // The motor starts to follow from the trigger on.
        EXPECT_LT(std::abs(feedback(kPreRows)), 0.2 * perSample);
        EXPECT_GT(feedback(kRows - 1) * row.after, 0.3 * perSample);
    }
}

TEST_F(ServoMotor, AnAnalogInputCommandsTheLoopsOfTheConfigurationThatTakesItsCommandFromIt)
{
    // Analog input 0 (20 V full scale in 2^14 counts) through the
    // configuration's offset, scale factor and dead band.
    struct Row {
        const char* name;
        std::uint8_t configuration;
        std::uint16_t loops;     // the configuration's: 1 current, 2 velocity, 3 position
        std::uint16_t modifier;  // 1 none, 2 dead band
        double volts;
        double offsetVolts;
        double scale;     // full scale of the reading in the command's unit
        double deadBand;  // in the command's unit
        // The command it makes: amperes, counts a second, counts.
        double expected;
    };
    constexpr double kPeakTwice = 2.0 * 20.0;  // the factory drive's twice the peak current
    const Row rows[] = {
        {"velocity", 0, 2, 1, 2.5, 0.0, 1.6, 0.0, 0.125 * 1.6 * kLoopRate},
        {"velocity, offset and dead band", 0, 2, 2, 2.5, 0.5, 1.6, 0.05,
         (0.125 * 1.6 - 0.05 + 0.025 * 1.6) * kLoopRate},
        {"within the dead band: the offset alone", 0, 2, 2, 0.2, 0.5, 1.6, 0.05, 0.025 * 1.6 * kLoopRate},
        {"the dead band not selected", 0, 2, 1, 0.2, 0.0, 1.6, 0.05, 0.01 * 1.6 * kLoopRate},
        {"second configuration, negative", 1, 2, 1, -4.0, 0.0, 1.0, 0.0, -0.2 * kLoopRate},
        {"current", 0, 1, 1, -1.0, 0.0, 1.0, 0.0, -0.05 * kPeakTwice},
        {"position", 0, 3, 1, 5.0, 0.0, 8000.0, 0.0, 2000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Build();
        const std::uint32_t level = drive->Profile().featureLevel;
        const auto place = [level](std::uint8_t code) { return drivesim::ControlLoopCodeOffset(level, code).value(); };
        Bytes control = drive->Sim().GetBlockImage(0xD0).value();
        const std::uint32_t word = row.loops << 1 | 1u << 4 | static_cast<std::uint32_t>(row.modifier) << 8;
        Put(control, place(static_cast<std::uint8_t>(0x47 + row.configuration)), word, 2);
        Put(control, place(static_cast<std::uint8_t>(0x4D + row.configuration)), 20, 2);
        Write(0xD0, control);
        const bool position = row.loops == 3;
        Bytes inputs = drive->Sim().GetBlockImage(0x44).value();
        const std::size_t at = 24u * row.configuration;
        Put(inputs, at, static_cast<std::uint32_t>(std::lround(row.offsetVolts / 20.0 * 16384.0)), 2);
        Put(inputs, at + 2, static_cast<std::uint32_t>(std::lround(row.scale * (position ? 4.0 : 262144.0))), 4);
        Write(0x44, inputs);
        Bytes band = drive->Sim().GetBlockImage(0x3D).value();
        Put(band, 10u * row.configuration + 2,
            static_cast<std::uint32_t>(std::lround(row.deadBand * (position ? 1.0 : 65536.0))), 4);
        Write(0x3D, band);
        ASSERT_TRUE(MovingMotor::SetAnalogInput(drive->Sim(), 0, row.volts));
        // The request leaves loops and source to the configuration it selects.
        Write(kSelectionRequest, {row.configuration, 0, 0, 0});
        Bridge(true);
        // 0.6 s; in current mode 10 ms, before the free motor runs away.
        Tick(row.loops == 1 ? 20 : 1200);
        const ServoModel servo = Servo();
        // The reading is whole counts: within one count of the reading.
        const double count =
            std::fabs(row.scale) / 16384.0 * (row.loops == 2 ? kLoopRate : 1.0) * (row.loops == 1 ? kPeakTwice : 1.0);
        EXPECT_NEAR(servo.CommandValue(), row.expected, count + 1e-9);
        switch (row.loops) {
        case 1:
            EXPECT_EQ(servo.GetMode(), ServoModel::Mode::Current);
            // The loop's demand, and the winding's current behind it as the
            // rotor speeds up against its back-EMF.
            EXPECT_NEAR(servo.CurrentCommand(), row.expected, count + 1e-9);
            EXPECT_NEAR(servo.CurrentAmps(), row.expected, 0.2 * std::fabs(row.expected));
            break;
        case 2:
            EXPECT_EQ(servo.GetMode(), ServoModel::Mode::Velocity);
            EXPECT_NEAR(servo.Velocity(), row.expected, 0.02 * std::fabs(row.expected));
            // No position loop: no following error, however far it turned.
            EXPECT_GT(std::fabs(servo.Position()), 10.0);
            EXPECT_NEAR(servo.FollowingError(), 0.0, 1.0);
            break;
        default:
            EXPECT_EQ(servo.GetMode(), ServoModel::Mode::Position);
            EXPECT_NEAR(servo.Position(), row.expected, 10.0);
            break;
        }
    }
}

TEST_F(ServoMotor, AJogTurnsTheMotorAtItsSpeedAndAPositionLoopHoldsWhereItEnds)
{
    Build();
    Loops(2);
    Bridge(true);
    // Jog plus at the first speed: 0x2000 (2^-16 counts a loop sample).
    Write(kAmplifierEnable, {0, 0, 0x08, 0, 0, 0});
    Tick(400);
    const double speed = 0x2000 / 65536.0 * kLoopRate;
    EXPECT_NEAR(Servo().Velocity(), speed, 0.02 * speed);
    EXPECT_NEAR(Servo().CommandedVelocity(), speed, 1e-6);
    const double moved = Servo().Position();
    EXPECT_GT(moved, 0.1 * speed);
    // Jog minus at the fourth speed.
    Write(kAmplifierEnable, {0, 0, 0x10 | 0x60, 0, 0, 0});
    Tick(400);
    EXPECT_NEAR(Servo().Velocity(), -0x10000 / 65536.0 * kLoopRate, 0.02 * kLoopRate);
    // Over: the velocity loop's own command (the idle generator's 0) stops it.
    Write(kAmplifierEnable, {0, 0, 0, 0, 0, 0});
    Tick(200);
    const double held = Servo().Position();
    Tick(200);
    EXPECT_NEAR(Servo().Position(), held, 2.0);
    EXPECT_EQ(Servo().GetMode(), ServoModel::Mode::Velocity);
    // In the position loop without a command source the rotor stays where
    // the jog ended.
    Loops(3, 0);
    Write(kAmplifierEnable, {0, 0, 0x08 | 0x60, 0, 0, 0});
    Tick(200);
    Write(kAmplifierEnable, {0, 0, 0, 0, 0, 0});
    const double ended = Servo().Position();
    Tick(400);
    EXPECT_EQ(Servo().GetMode(), ServoModel::Mode::Position);
    EXPECT_NEAR(Servo().Position(), ended, 0.05 * kLoopRate);
    EXPECT_NEAR(Servo().Velocity(), 0.0, 0.01 * kHundredRpm);
}

// Each case homes from the rotor at rest at 0 on the board (home switch
// 3600 to 4400, an index every 16000 counts when the encoder has one); the
// reference becomes the home position, and the rotor comes to rest past it
// by the stop at the homing acceleration.
TEST_F(ServoMotor, EachHomingMethodSetsThePositionToTheHomePositionAtItsReference)
{
    constexpr std::int32_t kHome = -2500;
    constexpr double kSpeed = 16000.0;  // counts a second, fast and slow alike
    struct Case {
        std::uint16_t method;
        bool index;
        // Where the rotor comes to rest from the reference (counts), and
        // whether the home switch is then on.
        double pastLow;
        double pastHigh;
        bool onSwitch;
    };
    const Case cases[] = {
        {35, false, -2.0, 2.0, false},   // here
        {20, false, 0.0, 400.0, true},   // the switch's rising edge moving on (3600)
        {21, false, 0.0, 400.0, false},  // its falling edge moving on (4400)
        {4, true, 0.0, 400.0, false},    // the rising edge, then the index (16000)
        {34, true, 0.0, 400.0, false},   // the index moving on (16000)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Build({}, drivesim::BoardOptions::Full());
        // The homing block: both speeds, the method, 10^6 counts a second
        // squared; the home position; the encoder's index (the
        // synchronization mode, bit 0).
        Bytes homing(14, 0);
        const auto speed = static_cast<std::uint32_t>(std::lround(kSpeed / kLoopRate * 65536.0));
        Put(homing, 0, speed, 4);
        Put(homing, 4, speed, 4);
        Put(homing, 8, c.method, 2);
        Put(homing, 10, 42949673, 4);
        Write(0x3A, homing);
        Bytes positions = drive->Sim().GetBlockImage(0x39).value();
        Put(positions, 4, static_cast<std::uint32_t>(kHome), 4);
        Write(0x39, positions);
        Bytes current = drive->Sim().GetBlockImage(0x34).value();
        Put(current, 38, c.index ? 1 : 0, 2);
        Write(0x34, current);
        Loops(3, 0);
        Bridge(true);
        Tick(4);
        EXPECT_NEAR(Servo().Position(), 0.0, 2.0);

        // The homing request: bit 5 of Drive_Control.
        Write(kAmplifierEnable, {0x20, 0, 0, 0, 0, 0});
        ASSERT_TRUE(drive->Procedures()->Homing());
        int ticks = 0;
        while (drive->Procedures()->Homing() && ticks < 6000) {
            Tick();
            ++ticks;
        }
        ASSERT_FALSE(drive->Procedures()->Homing());
        Tick(200);
        const ServoModel servo = Servo();
        EXPECT_NEAR(servo.Velocity(), 0.0, 0.01 * kHundredRpm);
        EXPECT_GE(servo.Position() - kHome, c.pastLow);
        EXPECT_LE(servo.Position() - kHome, c.pastHigh);
        // The feedback shows the homed position.
        const Bytes sensors = Send(1, kFeedbackSensors, {}, 7);
        ASSERT_GE(sensors.size(), 12u);
        const auto shown = static_cast<std::int32_t>(sensors[8] | sensors[9] << 8 | sensors[10] << 16 |
                                                     static_cast<std::uint32_t>(sensors[11]) << 24);
        EXPECT_NEAR(shown, servo.Position(), 1.0);
        const Bytes inputs = Send(1, 0x23, {}, 1);
        ASSERT_GE(inputs.size(), 10u);
        EXPECT_EQ((inputs[8] & drivesim::BoardOptions::kHomeInput) != 0, c.onSwitch);
        EXPECT_EQ(
            inputs[8] & (drivesim::BoardOptions::kPositiveLimitInput | drivesim::BoardOptions::kNegativeLimitInput), 0);
        EXPECT_EQ(drive->Motor()->HomingsCompleted(), 1u);
    }
}

// Released before its end, a homing stops where it is and homes nothing.
TEST_F(ServoMotor, AHomingReleasedOnTheWayStopsUnhomed)
{
    Build({}, drivesim::BoardOptions::Full());
    Bytes homing = drive->Sim().GetBlockImage(0x3A).value();
    Put(homing, 8, 34, 2);  // the index, which this encoder does not have
    Write(0x3A, homing);
    Loops(3, 0);
    Bridge(true);
    Write(kAmplifierEnable, {0x20, 0, 0, 0, 0, 0});
    Tick(400);
    ASSERT_TRUE(drive->Procedures()->Homing());
    EXPECT_GT(Servo().Position(), 10.0);
    Write(kAmplifierEnable, {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(drive->Procedures()->Homing());
    Tick(400);
    const double stopped = Servo().Position();
    Tick(200);
    EXPECT_NEAR(Servo().Position(), stopped, 2.0);
    EXPECT_EQ(drive->Motor()->HomingsCompleted(), 0u);
}

}  // namespace servo_motor_test
}  // namespace

namespace {
namespace servo_readings_test {

using drive_frames::Put;
using drivesim::MovingMotor;
using drivesim::ServoModel;
using servo_motor_test::Bytes;
using servo_motor_test::kAmplifierEnable;

class ServoReadings : public servo_motor_test::ServoMotor {
protected:
    // The answer's data word `n`, and 32-bit value at word `n`.
    static std::uint32_t Word(const Bytes& answer, std::size_t n)
    {
        return 8 + 2 * n + 1 < answer.size() ? static_cast<std::uint32_t>(answer[8 + 2 * n] | answer[9 + 2 * n] << 8)
                                             : 0xFFFFFFFFu;
    }
};

// A tuner reads the current's target and its measured value on one scale:
// the scope's 32-bit target (16 fraction bits) and 16-bit measured value
// (14 fraction bits) are both of twice the peak current.
TEST_F(ServoReadings, TheScopeShowsTheCurrentTargetAndTheMeasuredCurrentOnOneScale)
{
    Build();
    Loops(1);
    Bridge(true);
    // 2 A of the board's 20 A peak: a twentieth of twice the peak.
    constexpr double kAmps = 2.0;
    const double peak = drive->Profile().ratedPeakCurrent * 0.1;
    Command(kAmps / (2.0 * peak));
    // The current loop settles within a millisecond; it then lags its target
    // a little as the motor's back-EMF grows.
    Tick(4);
    Bytes setUp(drivesim::ScopeTraceRecorder::kSetUpBytes, 0);
    Put(setUp, 0, 2, 2);
    Put(setUp, 14, 9, 2);
    const std::uint16_t selectors[] = {1, 2, 4};
    for (std::size_t k = 0; k < 3; ++k)
        Put(setUp, 18 + 2 * k, selectors[k], 2);
    Write(drivesim::ScopeTraceRecorder::kSetUpIndex, setUp);
    Tick(2);
    const Bytes answer = Send(1, drivesim::ScopeTraceRecorder::kTraceIndex, {}, 28);
    const std::uint32_t count = Word(answer, 2);
    ASSERT_GE(count, 3u);
    for (std::size_t sample = 0; sample < count / 3; ++sample) {
        const auto target =
            static_cast<std::int32_t>(Word(answer, 3 + 3 * sample) | Word(answer, 4 + 3 * sample) << 16);
        const auto measured = static_cast<std::int16_t>(Word(answer, 5 + 3 * sample));
        EXPECT_NEAR(target / 65536.0 * 2.0 * peak, kAmps, 1e-3) << sample;
        EXPECT_NEAR(measured / 16384.0 * 2.0 * peak, kAmps, 0.15 * kAmps) << sample;
    }
}

// The factory drive reads its bus at the board's nominal voltage (2^-14 of
// its range, 1.05 times the board's over-voltage rating), and its event
// counters count each disable the host commands.
TEST_F(ServoReadings, TheBusReadsTheBoardsNominalVoltageAndEachSoftwareDisableCounts)
{
    Build();
    const Bytes bridge = Send(1, 0x0F, {}, 4);
    const double range = 1.05 * drive->Profile().busOverVoltage * 0.1;
    EXPECT_NEAR(static_cast<std::int16_t>(Word(bridge, 0)) / 16384.0 * range, drivesim::FactoryMotor::kNominalBusVolts,
                range / 16384.0);

    std::size_t at = 0;
    ASSERT_TRUE(drivesim::EventCounters::OffsetOf(drive->Profile().featureLevel, 0x380042, at));
    const auto disables = [&] {
        const Bytes counters = drive->Sim().GetBlockImage(drivesim::EventCounters::kCountersIndex).value_or(Bytes{});
        return at + 1 < counters.size() ? counters[at] | counters[at + 1] << 8 : -1;
    };
    const int before = disables();
    EXPECT_EQ(before, 0) << "the drive left the factory disabled, which counts nothing";
    for (int i = 0; i < 3; ++i) {
        Bridge(true);
        Tick();
        Bridge(false);
        Tick();
    }
    EXPECT_EQ(disables(), 3);
    // A read of the block answers them.
    const std::size_t words = drive->Sim().GetBlockImage(drivesim::EventCounters::kCountersIndex)->size() / 2;
    const Bytes counters = Send(1, drivesim::EventCounters::kCountersIndex, {}, static_cast<std::uint8_t>(words));
    EXPECT_EQ(Word(counters, at / 2), 3u);
}

// The gain set the drive runs is the one Drive_Control_1 selects: gain set
// 1's velocity gains (and its Kd and acceleration feed-forward) take over
// from gain set 0's when its bit 0 is set.
TEST_F(ServoReadings, TheLoopsRunTheGainSetTheSecondControlWordSelects)
{
    Build();
    Bytes velocity = drive->Sim().GetBlockImage(0x36).value();
    ASSERT_GE(velocity.size(), 42u);
    Put(velocity, 26, drivesim::FactoryMotor::kVelocityProportional / 4, 4);
    Put(velocity, 30, drivesim::FactoryMotor::kVelocityIntegral / 16, 4);
    Put(velocity, 34, 3, 4);
    Put(velocity, 38, 5, 4);
    Write(0x36, velocity);
    Tick();
    EXPECT_NEAR(Servo().GetGains().velocityProportional, drivesim::FactoryMotor::kVelocityProportional / 65536.0,
                1e-12);
    // Gain set 1, the bridge disabled.
    Write(kAmplifierEnable, {1, 0, 1, 0});
    Tick();
    const ServoModel::Gains gains = Servo().GetGains();
    EXPECT_NEAR(gains.velocityProportional, drivesim::FactoryMotor::kVelocityProportional / 4 / 65536.0, 1e-12);
    EXPECT_NEAR(gains.velocityIntegral, drivesim::FactoryMotor::kVelocityIntegral / 16 / 4294967296.0, 1e-15);
    EXPECT_NEAR(gains.velocityDerivative, 3 / 65536.0, 1e-12);
    EXPECT_NEAR(gains.velocityAccelerationFeedForward, 5 / 65536.0, 1e-12);
    // A quarter of the proportional gain and a sixteenth of the integral
    // halve the loop's natural frequency at the same damping.
    const ServoModel::Figures figures = Servo().VelocityFigures();
    drivesim::SimulatedDrive factory{drivesim::DriveSetup{}};
    ServoModel reference({}, MovingMotor::GainsOf(factory.Sim()));
    EXPECT_NEAR(figures.naturalRadians, reference.VelocityFigures().naturalRadians / 4.0,
                1e-3 * figures.naturalRadians);
    EXPECT_NEAR(figures.damping, reference.VelocityFigures().damping, 0.01);
}

}  // namespace servo_readings_test
}  // namespace

// Whole auto-commutation runs against the simulated drive's moving motor:
// the program's drive adapter puts the drive into the auto-commutation
// configuration (AutoCommCommander), the run's worker turns the motor
// through the real server over a pty while the drive's oscilloscope records
// it live, and the analysis must find the motor the drive has. Cancels and
// failures are made at moments the drive holds its time at, and the drive's
// own record shows what reached it and how the rotor moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AdapterRig.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/motor/AutoCommutation.h"
#include "app/units/UnitDefinitions.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using drivesim::MotorModel;
using drivesim::MovingMotor;
using drivesim::WaveformGenerator;
using namespace std::chrono_literals;

constexpr double kPhase = 31.0;       // where the first hall sector begins
constexpr double kIndexAngle = 41.0;  // electrical degrees of the index pulse

constexpr LONG kPoles = 0x1E000F;
constexpr LONG kSwitchingFrequency = 0x190023;
constexpr LONG kContinuousCurrentLimit = 0x30008;
constexpr LONG kRatedPeakCurrent = 0x19000B;
constexpr std::uint16_t kTraceIndex = 0xB0;

double Wrap360(double degrees)
{
    return degrees - 360.0 * std::floor(degrees / 360.0);
}

MotorModel::Config EightPoles()
{
    MotorModel::Config c;
    c.polePairs = 4;
    c.countsPerCycle = 4000.0;
    c.hallTable = MotorModel::kHall120;
    c.hallPhase = kPhase;
    c.indexAngles = {kIndexAngle / 4.0};
    return c;
}

MotorModel::Config FourPoles()
{
    MotorModel::Config c = EightPoles();
    c.polePairs = 2;
    c.indexAngles = {kIndexAngle / 2.0};
    return c;
}

bool SameSettings(const drivesim::WaveformGenerator::Settings& a, const drivesim::WaveformGenerator::Settings& b)
{
    return a.signalType == b.signalType && a.periodCount == b.periodCount &&
           a.dutyCycleCompareCount == b.dutyCycleCompareCount && a.amplitude == b.amplitude && a.offset == b.offset &&
           a.lowerHalfSlope == b.lowerHalfSlope && a.upperHalfSlope == b.upperHalfSlope;
}

struct MotorRow {
    const char* name;
    MotorModel::Config motor;
    std::vector<int> sequence;
    int mask;
};

std::vector<MotorRow> Motors()
{
    std::vector<MotorRow> rows;
    rows.push_back({"eight_poles", EightPoles(), {1, 3, 2, 6, 4, 5}, 126});
    MotorModel::Config sixty = FourPoles();
    sixty.hallTable = MotorModel::kHall60;
    rows.push_back({"sixty_degree_halls", sixty, {0, 1, 3, 7, 6, 4}, 219});
    MotorModel::Config reversed = FourPoles();
    reversed.encoderSign = -1;
    rows.push_back({"reversed_encoder", reversed, {1, 3, 2, 6, 4, 5}, 126});
    MotorModel::Config twoIndex = FourPoles();
    twoIndex.indexAngles = {kIndexAngle / 2.0, kIndexAngle / 2.0 + 180.0};
    rows.push_back({"two_index_pulses", twoIndex, {1, 3, 2, 6, 4, 5}, 126});
    return rows;
}

void PrintTo(const MotorRow& row, std::ostream* out)
{
    *out << row.name;
}

// A link: the drive's feature level (below 47 the count-word protocol,
// from 47 the status word), the line's baud rate (9600: the slow pace) and
// the drive time a request takes.
struct LinkRow {
    const char* name;
    std::uint32_t level;
    std::int32_t baud;
    double secondsPerAccess;
};

void PrintTo(const LinkRow& row, std::ostream* out)
{
    *out << row.name;
}

const LinkRow kLinks[] = {
    {"level46_at_9600", 46, 9600, 0.1},
    {"level54_at_115200", 54, 115200, 0.05},
};

// The run's own folder for the debug logs.
std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("autocomm_motor_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class MovingMotorRun {
public:
    MovingMotorRun(const MotorModel::Config& motor, const LinkRow& link)
        : rig_(std::make_unique<adapterrig::AdapterRig>(512, link.level, Behaviours(motor, link.secondsPerAccess)))
    {
        rig_->channel.SetBaudRate(link.baud);
    }
    ~MovingMotorRun()
    {
        qvx_drive::RemoveMotionCache(rig_->adapter.get());
        kv_drive::ReleaseTransferManager(rig_->adapter.get());
    }

    static drivesim::DriveBehaviours Behaviours(const MotorModel::Config& motor, double secondsPerAccess)
    {
        drivesim::DriveBehaviours b = storagerig::WithStorage();
        b.procedures = true;
        b.scope = true;
        MovingMotor::Options options;
        options.motor = motor;
        options.restDegrees = 100.0;
        options.secondsPerAccess = secondsPerAccess;
        b.motor = options;
        return b;
    }

    // Connects, puts the drive into the auto-commutation configuration and
    // sets the rotation step from a current of 2 A, as the start does.
    void Prepare(std::uint32_t polePairs)
    {
        ASSERT_TRUE(rig_->Connect());
        commander_ = std::make_unique<qvx_drive::AutoCommCommander>(rig_->adapter.get(), &rig_->clock);
        ASSERT_TRUE(commander_->Start());
        IPellix* p = rig_->pellix.p;
        PARAMETER_ERRORS error{};
        ASSERT_EQ(p->SetParameterValueFloat(kPoles, static_cast<float>(2 * polePairs), &error), S_OK);
        ASSERT_EQ(p->SetParameterValueDouble(kSwitchingFrequency, 20.0, &error), S_OK);
        ASSERT_EQ(p->SetParameterValueDouble(kContinuousCurrentLimit, 2.0, &error), S_OK);
        // The drive's rated peak current, as the start reads it.
        ASSERT_TRUE(rig_->Settle(kRatedPeakCurrent));
        double current = 0.0;
        LONG peak = 0;
        ASSERT_EQ(p->GetParameterValueDouble(kContinuousCurrentLimit, &current, &error), S_OK);
        ASSERT_EQ(p->GetParameterValueInt(kRatedPeakCurrent, &peak, &error), S_OK);
        ASSERT_GT(peak, 0);
        ASSERT_GT(current, 0.0);
        qvx_motor::SetRotationStep(1.0 / (peak * 0.2) * current);
        ASSERT_TRUE(rig_->Settle());
    }

    // One run behind a stand-in of the progress dialog: it ends with 1 at
    // 200, 2 at 222, 3 once the drive is disconnected and with `cancel`
    // once that answers a result.
    int Run(qvx_motor::AutoCommutationData& record, const std::function<int()>& cancel = {})
    {
        qvx_motor::AutoCommWorkerContext context;
        context.pellix = rig_->pellix.p;
        context.clock = &clock_;
        context.rotationStep = qvx_motor::RotationStep();
        context.logFolder = folder;
        context.engineeringMode = engineering;
        context.showError = [this](const std::string& text) {
            std::lock_guard guard(lock_);
            errors.push_back(text);
        };
        context.askAtRest = [this] {
            if (atPrompt)
                atPrompt();
            std::unique_lock guard(lock_);
            promptOpen_ = true;
            ++prompts;
            changed_.wait(guard, [&] { return !promptOpen_ || answerPrompt_; });
            promptOpen_ = false;
        };
        answerPrompt_ = answerPromptAtOnce;
        qvx_motor::CAutoCommutation run;
        return run.Run(
            context, &record,
            [&](qvx_motor::CAutoCommutation& r) {
                const auto deadline = std::chrono::steady_clock::now() + 120s;
                while (std::chrono::steady_clock::now() < deadline) {
                    const double progress = r.GetProgress();
                    if (progress == qvx_motor::kAutoCommStopped)
                        return qvx_motor::CAutoCommutation::kCancel;
                    if (progress >= qvx_motor::kAutoCommFinished)
                        return qvx_motor::CAutoCommutation::kOk;
                    LONG connected = 1;
                    if (rig_->pellix->GetConnectionStatus(&connected) == S_OK && connected == 0)
                        return qvx_motor::CAutoCommutation::kAbort;
                    if (cancel)
                        if (const int result = cancel(); result != 0)
                            return result;
                    std::this_thread::sleep_for(1ms);
                }
                ADD_FAILURE() << "the run did not end";
                return qvx_motor::CAutoCommutation::kCancel;
            },
            [this] {
                std::lock_guard guard(lock_);
                promptOpen_ = false;
                changed_.notify_all();
            });
    }

    bool PromptOpen()
    {
        std::lock_guard guard(lock_);
        return promptOpen_;
    }

    adapterrig::AdapterRig& Rig() { return *rig_; }
    MovingMotor& Motor() { return *rig_->Drive().Motor(); }

    std::filesystem::path folder;
    // Runs on the worker as the at-rest prompt opens.
    std::function<void()> atPrompt;
    bool engineering = false;
    bool answerPromptAtOnce = true;
    std::vector<std::string> errors;
    int prompts = 0;

private:
    std::unique_ptr<adapterrig::AdapterRig> rig_;
    std::unique_ptr<qvx_drive::AutoCommCommander> commander_;
    VirtualDriveClock clock_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool promptOpen_ = false;
    bool answerPrompt_ = true;
};

class AutoCommMovingMotor : public ::testing::TestWithParam<std::tuple<MotorRow, LinkRow>> {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
};

using AutoCommMovingMotorStalled = AutoCommMovingMotor;

TEST_P(AutoCommMovingMotor, ARunFindsTheMotorTheDriveTurns)
{
    const auto& [row, link] = GetParam();
    const MotorModel::Config& c = row.motor;
    MovingMotorRun run(c, link);
    run.folder = FreshFolder(std::string(row.name) + "_" + link.name);
    run.engineering = true;
    run.Prepare(c.polePairs);
    if (HasFatalFailure())
        return;

    // While the user is asked whether the rotor is at rest the drive has
    // taken the idle generator and nothing that turns it.
    std::vector<double> amplitudesAtPrompt;
    run.atPrompt = [&] {
        for (const MovingMotor::Write& w : run.Motor().Writes())
            if (w.kind == MovingMotor::Write::Kind::Generator)
                amplitudesAtPrompt.push_back(w.generator.amplitude);
    };
    qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
    EXPECT_EQ(run.Run(record), qvx_motor::CAutoCommutation::kOk);
    EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : run.errors[0]);
    EXPECT_EQ(run.prompts, 1);
    ASSERT_FALSE(amplitudesAtPrompt.empty());
    for (const double amplitude : amplitudesAtPrompt)
        EXPECT_EQ(amplitude, 0.0);
    EXPECT_EQ(run.Motor().WordsLost(), 0u);

    EXPECT_EQ(record.checkFlags, 0xFFFF) << std::hex << record.checkFlags;
    EXPECT_EQ(record.checkFlags2, 0xFFFF) << std::hex << record.checkFlags2;
    EXPECT_NEAR(record.countsPerCycle, c.countsPerCycle, 1.0);
    EXPECT_EQ(record.encoderPolarity, c.encoderSign > 0 ? 1 : 0);
    EXPECT_EQ(record.hallStateMask, row.mask);
    EXPECT_EQ(std::vector<int>(record.hallSequence, record.hallSequence + 6), row.sequence);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(record.hallStateAngle[c.hallTable[k]], Wrap360(kPhase + 60.0 * k + 30.0 + 90.0), 1.0) << k;
    // The analysis places an index between the two samples around it: on
    // the live motor's sample grid that is within half a sample (one
    // degree) of it, and the record keeps whole counts.
    const double indexSync = Wrap360(kIndexAngle + 90.0) * c.countsPerCycle / 360.0;
    const double oneDegree = c.countsPerCycle / 360.0;
    EXPECT_NEAR(record.positiveIndexSync, indexSync, oneDegree + 1.0);
    EXPECT_NEAR(record.negativeIndexSync, indexSync, oneDegree + 1.0);

    // The ramp ran at the pace of the link, turning back once.
    ASSERT_TRUE(run.Rig().Settle());  // the put-back's writes have landed
    const auto writes = run.Motor().Writes();
    const double period = link.baud == 9600 ? 90000.0 : 36000.0;
    std::vector<WaveformGenerator::Settings> ramps;
    // (A write the link sent again counts once.)
    for (const MovingMotor::Write& w : writes)
        if (w.kind == MovingMotor::Write::Kind::Generator && w.generator.amplitude != 0.0 &&
            (ramps.empty() || !SameSettings(ramps.back(), w.generator)))
            ramps.push_back(w.generator);
    ASSERT_EQ(ramps.size(), 2u) << [&] {
        std::string text;
        for (const auto& r : ramps)
            text += std::to_string(r.dutyCycleCompareCount) + "/" + std::to_string(r.lowerHalfSlope) + " ";
        return text;
    }();
    EXPECT_NEAR(ramps[0].lowerHalfSlope * period, 1.0, 1e-4);
    EXPECT_EQ(ramps[0].dutyCycleCompareCount, 0u);
    EXPECT_NEAR(ramps[1].upperHalfSlope * (period + 1), 1.0, 1e-4);
    EXPECT_GT(ramps[1].dutyCycleCompareCount, ramps[1].periodCount);
    // Counts the generator block's rule accepts, whatever the pace.
    for (const WaveformGenerator::Settings& ramp : ramps) {
        EXPECT_LE(ramp.periodCount, 65535u);
        EXPECT_LE(ramp.dutyCycleCompareCount, 65535u);
    }

    // The drive was put back: no current, the generator still.
    const auto lastInput = std::find_if(writes.rbegin(), writes.rend(), [](const MovingMotor::Write& w) {
        return w.kind == MovingMotor::Write::Kind::CommandedInput;
    });
    ASSERT_NE(lastInput, writes.rend());
    EXPECT_EQ(lastInput->value, 0);
    EXPECT_FALSE(run.Motor().Holding());

    // With the engineering flag the log was written; after a success only its copy remains.
    EXPECT_FALSE(std::filesystem::exists(run.folder / "autocommdata.txt"));
    EXPECT_TRUE(std::filesystem::exists(run.folder / "autocommdata1.txt"));
}

INSTANTIATE_TEST_SUITE_P(MotorsAndLinks, AutoCommMovingMotor,
                         ::testing::Combine(::testing::ValuesIn(Motors()), ::testing::ValuesIn(kLinks)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A motor that does not turn: the run ends, and the analysis finds no
// encoder travel.
TEST_F(AutoCommMovingMotorStalled, TheRunEndsAndFindsNoTravel)
{
    MovingMotorRun run(FourPoles(), kLinks[1]);
    run.folder = FreshFolder("stalled");
    run.Prepare(2);
    if (HasFatalFailure())
        return;
    run.Motor().SetStalled(true);
    const double rest = run.Motor().RotorDegrees();
    qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
    EXPECT_EQ(run.Run(record), qvx_motor::CAutoCommutation::kOk);
    EXPECT_EQ(record.countsPerCycle, 0);
    EXPECT_NE(record.checkFlags2, 0xFFFF);
    EXPECT_EQ(run.Motor().RotorDegrees(), rest);
}

// --- Cancels and failures -----------------------------------------------------

// Where a run is stopped: the drive holds its time at an event (or the test
// acts at the prompt), and the stand-in dialog then cancels, or the drive
// fails.
enum class Stop { Cancel, RefuseTraceRead, HangUp };

struct StopRow {
    std::string name;
    std::optional<MovingMotor::Event> event;  // none: at the open prompt
    std::size_t nth = 1;
    Stop stop = Stop::Cancel;
};

void PrintTo(const StopRow& row, std::ostream* out)
{
    *out << row.name;
}

std::string Describe(const std::vector<MovingMotor::Write>& writes)
{
    static const char* const kKinds[] = {"input", "generator", "scope", "bridge"};
    std::string text;
    for (const MovingMotor::Write& w : writes)
        text += std::to_string(w.driveSeconds) + " " + kKinds[static_cast<int>(w.kind)] + " " +
                std::to_string(w.value) + " amplitude " + std::to_string(w.generator.amplitude) + "\n";
    return text;
}

const LinkRow kStopLink = {"level54_at_115200", 54, 115200, 0.05};

// Runs a four-pole motor and stops it as the row says; checks that the
// drive is left idle, with nothing that moves the motor after the current
// went to 0, and that the record stayed as it was.
void RunStopped(const StopRow& row)
{
    SCOPED_TRACE(row.name);
    MovingMotorRun run(FourPoles(), kStopLink);
    run.folder = FreshFolder("stop_" + row.name);
    run.engineering = true;
    run.answerPromptAtOnce = row.event.has_value();
    run.Prepare(2);
    if (::testing::Test::HasFatalFailure())
        return;
    MovingMotor& motor = run.Motor();
    if (row.event)
        motor.HoldAt(*row.event, row.nth);

    std::atomic<double> heldAt{-1.0};
    const auto cancel = [&]() -> int {
        if (!row.event) {
            if (!run.PromptOpen())
                return 0;
            heldAt = motor.DriveSeconds();
            return qvx_motor::CAutoCommutation::kCancel;
        }
        if (!motor.WaitHeld(0ms))
            return 0;
        if (heldAt.load() < 0.0)
            heldAt = motor.DriveSeconds();
        if (row.stop == Stop::RefuseTraceRead) {
            // Every trace read is refused, on every try the link makes,
            // until the worker stops itself.
            if (run.Rig().Sim().PendingFaults() == 0)
                run.Rig().Sim().QueueFault({drivesim::FaultKind::Status, drivesim::kStatusRefused, kTraceIndex});
            return 0;
        }
        if (row.stop == Stop::HangUp) {
            // The dialog's connection test sees the line go.
            run.Rig().Sim().HangUp();
            for (int polls = 0; polls < 5000; ++polls) {
                LONG connected = 1;
                if (run.Rig().pellix->GetConnectionStatus(&connected) != S_OK || connected == 0)
                    return qvx_motor::CAutoCommutation::kAbort;
                std::this_thread::sleep_for(1ms);
            }
            return 0;
        }
        return row.stop == Stop::Cancel ? qvx_motor::CAutoCommutation::kCancel : 0;
    };
    const qvx_motor::AutoCommutationData defaults = qvx_motor::AutoCommutationViewDefaults();
    qvx_motor::AutoCommutationData record = defaults;
    const int result = run.Run(record, cancel);

    // Run has returned: its worker has ended. What it queued lands while
    // the drive still holds its time; then the drive runs on.
    run.Rig().Sim().ClearFaults();
    if (row.stop != Stop::HangUp)
        EXPECT_TRUE(run.Rig().Settle());
    motor.Release();
    if (row.stop != Stop::HangUp)
        EXPECT_TRUE(run.Rig().Settle());

    switch (row.stop) {
    case Stop::Cancel:
        EXPECT_EQ(result, qvx_motor::CAutoCommutation::kCancel);
        EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : run.errors[0]);
        break;
    case Stop::RefuseTraceRead:
        EXPECT_EQ(result, qvx_motor::CAutoCommutation::kCancel);
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], qvx_motor::kAutoCommErrorText);
        break;
    case Stop::HangUp:
        EXPECT_EQ(result, qvx_motor::CAutoCommutation::kAbort);
        EXPECT_FALSE(run.PromptOpen());
        break;
    }
    EXPECT_EQ(std::memcmp(&record, &defaults, sizeof record), 0) << "the record changed";

    const auto writes = motor.Writes();
    // Where the rotor must stand from: the stop, or, where the drive's time ran on after
    // it (a prompt answered while the rotor still settles), the current's 0.
    double stopped = heldAt.load();
    if (row.stop != Stop::HangUp) {
        // The current went to 0 before the generator went idle; after the
        // 0 no current, and after the idle generator nothing that moves the
        // motor reached the drive. (A write still queued may go out with the
        // values the server holds when it is sent.)
        const auto zero = std::find_if(writes.begin(), writes.end(), [&](const MovingMotor::Write& w) {
            return w.kind == MovingMotor::Write::Kind::CommandedInput && w.value == 0 &&
                   w.driveSeconds >= heldAt.load();
        });
        ASSERT_NE(zero, writes.end()) << Describe(writes);
        stopped = std::max(stopped, zero->driveSeconds);
        const auto idle = std::find_if(zero, writes.end(), [](const MovingMotor::Write& w) {
            return w.kind == MovingMotor::Write::Kind::Generator && w.generator.amplitude == 0.0;
        });
        ASSERT_NE(idle, writes.end()) << Describe(writes);
        for (auto w = zero; w != writes.end(); ++w)
            EXPECT_FALSE(w->kind == MovingMotor::Write::Kind::CommandedInput && w->value != 0) << Describe(writes);
        for (auto w = idle; w != writes.end(); ++w)
            EXPECT_FALSE(w->kind == MovingMotor::Write::Kind::Generator && w->generator.amplitude != 0.0)
                << Describe(writes);
        EXPECT_FALSE(motor.Holding());
    }
    // The rotor stands from the stop on.
    const auto path = motor.RotorPath();
    ASSERT_GE(heldAt.load(), 0.0) << "the run never reached its stop";
    double angle = motor.RotorDegrees();
    for (const MovingMotor::RotorPoint& point : path)
        if (point.driveSeconds > stopped)
            EXPECT_EQ(point.rotorDegrees, angle) << point.driveSeconds;
    // A stopped run leaves its debug log where it is, once it was begun.
    EXPECT_FALSE(std::filesystem::exists(run.folder / "autocommdata1.txt"));
}

class AutoCommMovingMotorStops : public ::testing::TestWithParam<StopRow> {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
};

TEST_P(AutoCommMovingMotorStops, TheDriveIsLeftIdleAndTheRecordUntouched)
{
    RunStopped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AutoCommMovingMotorStops,
    ::testing::Values(StopRow{"cancel_during_the_align_ramp", MovingMotor::Event::CommandedInput, 1},
                      StopRow{"cancel_with_the_prompt_open", std::nullopt},
                      StopRow{"cancel_early_in_the_capture", MovingMotor::Event::TraceRead, 5},
                      StopRow{"cancel_after_the_reversal", MovingMotor::Event::Reversal, 1},
                      StopRow{"refused_trace_read", MovingMotor::Event::TraceRead, 10, Stop::RefuseTraceRead},
                      StopRow{"link_dropped_in_the_capture", MovingMotor::Event::TraceRead, 20, Stop::HangUp}),
    [](const auto& info) { return info.param.name; });

// Cancels at points drawn at random: an event and its occurrence.
TEST_F(AutoCommMovingMotorStops, CancelsAtRandomPointsLeaveTheDriveIdle)
{
    const std::uint32_t seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int i = 0; i < 4; ++i) {
        StopRow row;
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            row.event = MovingMotor::Event::CommandedInput;
            break;
        case 1:
            row.event = MovingMotor::Event::TraceRead;
            row.nth = std::uniform_int_distribution<std::size_t>(1, 150)(random);
            break;
        default:
            row.event = MovingMotor::Event::Reversal;
            break;
        }
        row.name = "random_" + std::to_string(i) + "_event_" + std::to_string(static_cast<int>(*row.event)) + "_" +
                   std::to_string(row.nth);
        RunStopped(row);
    }
}

}  // namespace

// The encoder wiring check against the simulated drive's moving motor: the
// program's drive adapter and commanders over the real server and a pty,
// the check's pauses on a virtual clock, its dialog a stand-in that ends
// when the run flag is set or cancels at a chosen stage. The drive's
// phase detection is DriveProcedures'; its encoder value the motor's count.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AdapterRig.h"
#include "app/config/EncoderWiringCheckSE_SS.h"
#include "app/connection/AutoCommDriveCalls.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/model/commander/PhaseDetectCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using drivesim::MotorModel;
using drivesim::MovingMotor;
using namespace std::chrono_literals;

constexpr std::uint16_t kSelectionRequest = 0xD1;
constexpr std::uint16_t kFeedbackSensors = 0x0E;
constexpr double kCountsPerCycle = 1000.0;
constexpr std::uint32_t kPolePairs = 4;
// The encoder reads 722 at electrical angle 0: its zero is at 100.08 degrees
// turning forward.
constexpr std::int32_t kCountAtZero = 722;

// Two bytes, low byte first: F4 01 gives 0x01F4 = 500. A pair that does not fit whole in the image
// reads as 0, so a short or empty image needs no check by the caller.
std::uint32_t Word(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return at + 1 < image.size() ? static_cast<std::uint32_t>(image[at] | image[at + 1] << 8) : 0;
}

// The low word comes first, and the cast restores the sign: FF FF FF FF gives -1.
std::int32_t Long(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return static_cast<std::int32_t>(Word(image, at) | Word(image, at + 2) << 16);
}

// Both encoder directions share the count 722 at angle 0, so the sign alone moves the zero angle
// that a test expects.
MotorModel::Config Motor(int encoderSign)
{
    MotorModel::Config c;
    c.polePairs = kPolePairs;
    c.countsPerCycle = kCountsPerCycle;
    c.encoderSign = encoderSign;
    c.countAtZero = kCountAtZero;
    return c;
}

// A virtual clock that lets a test act at the worker's pauses.
struct HookClock : VirtualDriveClock {
    // Runs on whichever thread pauses, before the virtual time moves on. What it captures must
    // stay alive until it is replaced or cleared.
    std::function<void()> hook;
    void SleepMilliseconds(int milliseconds) override
    {
        if (hook)
            hook();
        VirtualDriveClock::SleepMilliseconds(milliseconds);
    }
};

// One simulated drive with its moving motor, and the results of a check run on it. A test sets
// `folder` and `engineering`, calls Connect, then Run, and reads `outcome`, `errors` and
// `modified`; ExpectDriveLeftSafe then inspects the drive's images and its request journal.
// Results and journal are not reset between runs, so each table row builds a new rig.
class WiringCheckRig {
public:
    explicit WiringCheckRig(const MotorModel::Config& motor)
        : rig_(std::make_unique<adapterrig::AdapterRig>(512, 54, Behaviours(motor)))
    {
    }
    ~WiringCheckRig()
    {
        // Both calls take the adapter's address, so they go in the destructor's body, while `rig_`
        // still owns a live adapter.
        qvx_drive::RemoveMotionCache(rig_->adapter.get());
        kv_drive::ReleaseTransferManager(rig_->adapter.get());
    }
    // Static because the constructor calls it to build `rig_`, before there is a complete rig to
    // call it on.
    static drivesim::DriveBehaviours Behaviours(const MotorModel::Config& motor)
    {
        drivesim::DriveBehaviours b = storagerig::WithStorage();
        b.procedures = true;
        b.scope = true;
        MovingMotor::Options options;
        options.motor = motor;
        options.restDegrees = 100.0;
        options.secondsPerAccess = 0.01;
        b.motor = options;
        return b;
    }

    bool Connect()
    {
        if (!rig_->Connect())
            return false;
        // The step is set through a free function that takes neither rig nor adapter, so it is set
        // again on each successful connect.
        kv_drive::SetRotationStep(0.05);
        return true;
    }

    // One check, its dialog ending with the run flag or with `cancel`'s
    // answer. `cancelAt`, asked at the worker's pauses, holds the worker
    // there until the dialog's Cancel has set the run flag.
    int Run(qvx_config::EncoderWiringCheckData& data, const std::function<int()>& cancel = {},
            const std::function<bool()>& cancelAt = {})
    {
        // Atomic because the pause hook sets it while the dialog's loop polls it from another
        // thread.
        std::atomic<bool> cancelNow{false};
        qvx_drive::AutoCommStopToken flag;
        clock_.hook = [&] {
            // Once a cancel is under way, later pauses pass straight through and `cancelAt` is not
            // asked again.
            if (!cancelAt || cancelNow || !cancelAt())
                return;
            // Set before the wait: the dialog answers Cancel on seeing it, and that answer is what
            // leads to the flag the loop waits for. The loop gives up after 10000 sleeps of 1 ms,
            // at least ten real seconds, so a flag that is never set cannot hold the worker for
            // good.
            cancelNow = true;
            for (int i = 0; i < 10000 && !flag.Stopped(); ++i)
                std::this_thread::sleep_for(1ms);
        };
        // The commanders get the rig's clock and the check gets `clock_`, so the hook fires at the
        // pauses made through the check's context and not at the commanders' own.
        qvx_drive::AutoCommCommander autoComm(rig_->adapter.get(), &rig_->clock);
        qvx_drive::PhaseDetectCommander phaseDetect(rig_->adapter.get(), &rig_->clock);
        data.phaseDetect = &phaseDetect;
        qvx_config::CEncoderWiringCheckSE_SS check(autoComm);
        qvx_config::WiringCheckContext context;
        context.pellix = rig_->pellix.p;
        context.clock = &clock_;
        context.engineeringMode = engineering;
        context.dumpFolder = folder;
        context.stop = &flag;
        const int result = check.Run(
            data, context,
            [&](const qvx_drive::AutoCommStopToken& flag) {
                // Real time, not the virtual clock: a check that hangs fails the test after 120
                // seconds instead of blocking the suite.
                const auto deadline = std::chrono::steady_clock::now() + 120s;
                while (std::chrono::steady_clock::now() < deadline) {
                    // The flag is looked at before the cancel, so a run that has already ended
                    // counts as finished even if a cancel is asked for in the same round.
                    if (flag.Stopped())
                        return qvx_config::CEncoderWiringCheckSE_SS::kFinished;
                    if (cancelNow || (cancel && cancel() != 0))
                        return qvx_config::CEncoderWiringCheckSE_SS::kCancel;
                    std::this_thread::sleep_for(1ms);
                }
                ADD_FAILURE() << "the check did not end";
                return qvx_config::CEncoderWiringCheckSE_SS::kCancel;
            },
            [&](const std::string& text) { errors.push_back(text); }, [&] { ++modified; });
        outcome = check.LastOutcome();
        // The hook refers to locals of this call, and `clock_` outlives them.
        clock_.hook = {};
        // `phaseDetect` is a local too; the caller's data must not keep a pointer to it.
        data.phaseDetect = nullptr;
        return result;
    }

    // The drive as every run leaves it: phase detection off, no current,
    // the generator still at offset 0, the mode the drive had.
    void ExpectDriveLeftSafe()
    {
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next row or line.
        ASSERT_TRUE(rig_->Settle());
        drivesim::DriveSimulator& sim = rig_->Sim();
        EXPECT_FALSE(rig_->Drive().Procedures()->PhaseDetectRunning());
        EXPECT_EQ(Long(sim.GetBlockImage(MovingMotor::kCommandedInputIndex).value_or(Bytes{}), 12), 0);
        const Bytes generator = sim.GetBlockImage(MovingMotor::kGeneratorIndex).value_or(Bytes{});
        EXPECT_EQ(Long(generator, 10), 0);  // amplitude
        EXPECT_EQ(Long(generator, 14), 0);  // offset
        EXPECT_FALSE(Motor().Holding());
        // The mode restored last: nothing of the check after it.
        const auto journal = sim.Journal();
        // The journal's size stands for "not found". The loop keeps the last match, so earlier
        // mode selections, such as those made during the check, are passed over, and the ASSERT
        // below guards the indexing.
        std::size_t restore = journal.size();
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i].request.operation == 2 && journal[i].request.index == kSelectionRequest)
                restore = i;
        ASSERT_LT(restore, journal.size());
        // The mode is the second word of the request's data, bytes 2 and 3. The last selection
        // must carry something other than 15 there.
        EXPECT_NE(Word(journal[restore].request.data, 2), 15u);
        // Other writes may follow the restore; one to the generator or the commanded input would
        // mean the check still acted on the motor after giving the mode back.
        for (std::size_t i = restore + 1; i < journal.size(); ++i)
            if (journal[i].request.operation == 2)
                EXPECT_TRUE(journal[i].request.index != MovingMotor::kGeneratorIndex &&
                            journal[i].request.index != MovingMotor::kCommandedInputIndex)
                    << "a write of 0x" << std::hex << journal[i].request.index << " after the restore";
    }

    using Bytes = std::vector<std::uint8_t>;
    adapterrig::AdapterRig& Rig() { return *rig_; }
    // Inside the class this name hides the free function Motor(int). The pointer can be followed
    // because Behaviours gives every rig a motor; the same holds for Procedures below.
    MovingMotor& Motor() { return *rig_->Drive().Motor(); }
    drivesim::DriveProcedures& Procedures() { return *rig_->Drive().Procedures(); }

    std::filesystem::path folder;
    bool engineering = false;
    // Texts and the count of modifications add up over a rig's life, so expecting exactly one of
    // either relies on a single Run per rig.
    std::vector<std::string> errors;
    int modified = 0;
    qvx_config::WiringCheckOutcome outcome;

private:
    std::unique_ptr<adapterrig::AdapterRig> rig_;
    HookClock clock_;
};

// Emptied first, because a dump left by an earlier run would change the outcome: an existing dump
// is appended to even outside engineering mode, and a link cannot be created under a name already
// taken.
std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("wiring_check_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A file that cannot be opened gives an empty string, so a missing dump shows up as a failed
// search in the caller. A link is followed to its target.
std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WiringCheck : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so units and transfer factories are in place before
    // any rig is built.
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
};

TEST_F(WiringCheck, AFinishedCheckFindsPolarityPolePairsAndZeroAngle)
{
    struct Row {
        const char* name;
        int encoderSign;
        int polarityIn;
        int polarityOut;
        int confirmed;
        double angle;
    };
    // A rising encoder's zero where it reads a multiple of C turning
    // forward; a falling one's turning back.
    const double zero = 360.0 * (1.0 - kCountAtZero / kCountsPerCycle);
    // Both rows start from polarity 1. The rising encoder keeps it and it counts as confirmed; the
    // falling one turns it to 0, unconfirmed. From 722 the next multiple of 1000 is 278 counts on,
    // 278 * 0.36 = 100.08 degrees; for the falling encoder those counts lie backwards, at 360 -
    // 100.08 = 259.92.
    const Row rows[] = {
        {"wiring_polarity_1", 1, 1, 1, 1, zero},
        {"the_opposite_wiring", -1, 1, 0, 0, 360.0 - zero},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WiringCheckRig rig(Motor(row.encoderSign));
        rig.folder = FreshFolder(row.name);
        rig.engineering = true;
        ASSERT_TRUE(rig.Connect());
        qvx_config::EncoderWiringCheckData data;
        data.wiringPolarity = row.polarityIn;
        data.countsPerTorqueCycle = kCountsPerCycle;
        data.countsPerRevolution = kCountsPerCycle * kPolePairs;
        EXPECT_EQ(rig.Run(data), qvx_config::CEncoderWiringCheckSE_SS::kFinished);
        EXPECT_TRUE(rig.errors.empty()) << (rig.errors.empty() ? "" : rig.errors[0]);
        EXPECT_EQ(rig.outcome.end, qvx_config::WiringCheckEnd::Finished);
        EXPECT_EQ(data.wiringPolarity, row.polarityOut);
        EXPECT_EQ(data.polarityConfirmed, row.confirmed);
        // Within the angle of one encoder count.
        EXPECT_NEAR(data.angle, row.angle, 360.0 / kCountsPerCycle);
        // 4000 counts per revolution over 1000 per torque cycle.
        EXPECT_EQ(rig.outcome.polePairs, kPolePairs);
        EXPECT_EQ(rig.modified, 1);
        const std::string dump = Contents(rig.folder / qvx_config::kWiringCheckDumpName);
        // The line end belongs to the match: without it, 40 would pass for 4.
        EXPECT_NE(dump.find("computed_pole_pairs   = 4\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("encoder_interpolation = 6\n"), std::string::npos) << dump;
        rig.ExpectDriveLeftSafe();
    }
}

TEST_F(WiringCheck, ACounterWrapBetweenTheSamplesStillRises)
{
    MotorModel::Config motor = Motor(1);
    // At angle 0 the unsigned count is 4294967196, and it reaches 0 after 100 counts, 36 degrees
    // forward.
    motor.countAtZero = -100;  // the count passes 2^32 to 0 turning forward
    WiringCheckRig rig(motor);
    rig.folder = FreshFolder("wrap");
    ASSERT_TRUE(rig.Connect());
    qvx_config::EncoderWiringCheckData data;
    data.countsPerTorqueCycle = kCountsPerCycle;
    data.countsPerRevolution = kCountsPerCycle * kPolePairs;
    EXPECT_EQ(rig.Run(data), qvx_config::CEncoderWiringCheckSE_SS::kFinished);
    // Compared as plain unsigned numbers, these samples would look like a falling encoder. The
    // polarity of 1 expected below shows that the check allows for the wrap.
    EXPECT_GT(rig.outcome.samples[0], rig.outcome.samples[1]);  // wrapped
    EXPECT_EQ(data.wiringPolarity, 1);
    EXPECT_EQ(data.polarityConfirmed, 0);
    // No dump wanted: none made.
    EXPECT_FALSE(std::filesystem::exists(rig.folder / qvx_config::kWiringCheckDumpName));
    rig.ExpectDriveLeftSafe();
}

// Engineering mode stays off here: the existing file alone is enough to make the check write its
// dump.
TEST_F(WiringCheck, TheDumpIsAppendedToWhenItExists)
{
    WiringCheckRig rig(Motor(1));
    rig.folder = FreshFolder("append");
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the check opens it.
        std::ofstream(rig.folder / qvx_config::kWiringCheckDumpName) << "before\n";
    }
    ASSERT_TRUE(rig.Connect());
    qvx_config::EncoderWiringCheckData data;
    data.countsPerTorqueCycle = kCountsPerCycle;
    data.countsPerRevolution = kCountsPerCycle * kPolePairs;
    EXPECT_EQ(rig.Run(data), qvx_config::CEncoderWiringCheckSE_SS::kFinished);
    const std::string dump = Contents(rig.folder / qvx_config::kWiringCheckDumpName);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: the old text, a blank line, then the new dump.
    EXPECT_EQ(dump.rfind("before\n\nencoder_value_array[0] = ", 0), 0u) << dump;
    const char* lines[] = {
        "encoder_value_array[3] = ",   "Wiring Polarity        = 0\n",   "CntsPerTorqueCycle from AutoComm = 1000\n",
        "encoder_interpolation = 6\n", "computed_cnt_per_rev  = 4000\n", "cnts_per_torque_cycle = 1000\n",
        "computed_pole_pairs   = 4\n", "encoder_wiring_check->Angle = "};
    // Each search starts where the previous line was found, which makes the order of the lines
    // part of the test. The polarity line reads 0 although a rising encoder ends the check at 1:
    // the dump does not show the final value.
    std::size_t at = 0;
    for (const char* line : lines) {
        at = dump.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << dump;
    }
}

// A link planted under the dump's name is never followed: the file it
// names keeps its contents, and the user is told why no dump was written.
TEST_F(WiringCheck, APlantedLinkAsTheDumpIsNotFollowed)
{
    WiringCheckRig rig(Motor(1));
    rig.folder = FreshFolder("planted");
    const std::filesystem::path victim = rig.folder / "private.txt";
    std::ofstream(victim) << "precious\n";
    // The link's target exists, so to a plain existence test this looks like a dump to append to,
    // as in the test above.
    std::filesystem::create_symlink(victim, rig.folder / qvx_config::kWiringCheckDumpName);
    ASSERT_TRUE(rig.Connect());
    qvx_config::EncoderWiringCheckData data;
    data.countsPerTorqueCycle = kCountsPerCycle;
    data.countsPerRevolution = kCountsPerCycle * kPolePairs;
    // A dump that cannot be written does not fail the check: it still finishes, with one error
    // text.
    EXPECT_EQ(rig.Run(data), qvx_config::CEncoderWiringCheckSE_SS::kFinished);
    EXPECT_EQ(Contents(victim), "precious\n");
    ASSERT_EQ(rig.errors.size(), 1u);
    EXPECT_NE(rig.errors[0].find("could not be written to " + (rig.folder / qvx_config::kWiringCheckDumpName).string() +
                                 ": it is a symbolic link"),
              std::string::npos)
        << rig.errors[0];
}

// Cancels at each stage and the failures: Run answers 2 with its worker
// ended, and the drive is left safe.
TEST_F(WiringCheck, CancelsAndFailuresLeaveTheDriveSafe)
{
    enum class Kind { Cancel, PhaseDetectFails, SampleReadRefused, HangUp };
    struct Row {
        const char* name;
        Kind kind;
        // The stage to act at, asked at the worker's pauses.
        std::function<bool(WiringCheckRig&)> when;
    };
    // Looks through the whole history of writes, so it stays true once a ramp has begun, even
    // after the offset is back at 0. The real sleep is needed because virtual pauses take no time
    // of their own.
    const auto offsetMoved = [](WiringCheckRig& r) {
        // The worker waits a little at each pause so that its ramp reaches the drive.
        if (r.Procedures().PhaseDetectRuns() > 0)
            std::this_thread::sleep_for(1ms);
        for (const MovingMotor::Write& w : r.Motor().Writes())
            if (w.kind == MovingMotor::Write::Kind::Generator && w.generator.offset != 0.0)
                return true;
        return false;
    };
    // The two rows with an empty `when` are never asked for a stage: `cancelAt` is built just for
    // Cancel and HangUp, and calling an empty function would throw.
    const Row rows[] = {
        {"cancel during the rotation", Kind::Cancel, [](WiringCheckRig&) { return true; }},
        {"cancel while phase detection runs", Kind::Cancel,
         [](WiringCheckRig& r) { return r.Procedures().PhaseDetectRunning(); }},
        {"cancel during a ramp", Kind::Cancel, offsetMoved},
        {"phase detection fails", Kind::PhaseDetectFails, {}},
        {"a sample read refused", Kind::SampleReadRefused, {}},
        {"the link dropped", Kind::HangUp, offsetMoved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WiringCheckRig rig(Motor(1));
        rig.folder = FreshFolder("stop");
        ASSERT_TRUE(rig.Connect());
        if (row.kind == Kind::PhaseDetectFails)
            rig.Procedures().SetPhaseDetectFails(true);
        if (row.kind == Kind::SampleReadRefused)
            for (int i = 0; i < 8; ++i)  // refused on every try the link makes
                rig.Rig().Sim().QueueFault({drivesim::FaultKind::Status, drivesim::kStatusRefused, kFeedbackSensors});
        std::atomic<bool> acted{false};
        std::function<bool()> cancelAt;
        // Answers true a single time, at the first pause where the stage is reached; `acted` then
        // proves that the stage came at all.
        if (row.kind == Kind::Cancel)
            cancelAt = [&] {
                if (acted || !row.when(rig))
                    return false;
                acted = true;
                return true;
            };
        // Drops the link once but answers false, so the dialog is not cancelled and the check has
        // to notice the failure and end by itself.
        if (row.kind == Kind::HangUp)
            cancelAt = [&] {
                if (!acted && row.when(rig)) {
                    acted = true;
                    rig.Rig().Sim().HangUp();
                }
                return false;
            };
        qvx_config::EncoderWiringCheckData data;
        data.wiringPolarity = 1;
        data.countsPerTorqueCycle = kCountsPerCycle;
        data.countsPerRevolution = kCountsPerCycle * kPolePairs;
        // In the failure rows nobody cancels: the dialog ends with kFinished when the run flag is
        // set, and Run still has to answer kCancel.
        EXPECT_EQ(rig.Run(data, {}, cancelAt), qvx_config::CEncoderWiringCheckSE_SS::kCancel);
        // Refusals still queued would otherwise hit the requests that follow, and the safety check
        // below would fail for the wrong reason.
        rig.Rig().Sim().ClearFaults();
        if (row.kind == Kind::Cancel) {
            EXPECT_TRUE(acted);
            EXPECT_TRUE(rig.errors.empty()) << (rig.errors.empty() ? "" : rig.errors[0]);
            // A cancel is told apart from a failure by its outcome and by the absence of any error
            // text.
            EXPECT_EQ(rig.outcome.end, qvx_config::WiringCheckEnd::Cancelled);
            rig.ExpectDriveLeftSafe();
        } else {
            ASSERT_EQ(rig.errors.size(), 1u);
            EXPECT_EQ(rig.errors[0], qvx_config::kWiringCheckErrorText);
            // Over a dropped link the check cannot bring the drive back to rest or restore its
            // mode, so that row checks the error text alone.
            if (row.kind != Kind::HangUp)
                rig.ExpectDriveLeftSafe();
        }
    }
}

}  // namespace

// The auto-commutation worker against the fake server and a virtual clock:
// the recorded order of a whole run whose trace is the motor model's, the
// five-word layout, and every way a run ends early (cancel during the
// alignment, cancel with the at-rest prompt open, a refused trace read, a
// failing server call): the drive put back, nothing that moves the motor
// after the stop, progress 222 and the record untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/connection/AutoCommDriveCalls.h"
#include "app/motor/AutoCommWorker.h"
#include "tools/drivesim/MotorModel.h"

namespace {

using namespace qvx_motor;

constexpr double kStep = 0.05;

LONG Code(std::uint32_t code)
{
    return static_cast<LONG>(code);
}
std::string SetI(std::uint32_t code, LONG value)
{
    return PellixCall("SetParameterValueInt", Code(code), value);
}
std::string SetD(std::uint32_t code, double value)
{
    return PellixCall("SetParameterValueDouble", Code(code), value);
}
std::string Wr(std::uint32_t code)
{
    return PellixCall("WriteParameterToDrive", Code(code));
}

std::string VerifiedWr(std::uint32_t code)
{
    return PellixCall("WriteParameterVerifiedToDrive", Code(code));
}

const std::vector<std::string> kPutBack = {SetD(0x340003, 0.0), VerifiedWr(0x40340000), SetI(0x2E0000, 0),
                                           SetD(0x2E0003, 0.0), SetD(0x2E0004, 0.0),    Wr(0x402E0000)};

std::vector<double> MotorTrace()
{
    drivesim::MotorModel::Config c;
    c.polePairs = 4;
    c.countsPerCycle = 4000.0;
    c.hallPhase = 31.0;
    c.indexAngles = {41.0 / 4.0};
    drivesim::MotorModel motor(c);
    return drivesim::TraceValues(drivesim::RunSweep(motor, {0.0, 2.0, 3240, 6480}), drivesim::MotorTraceLayout::Full);
}

// A virtual clock that lets a test act at a pause, as another thread would.
struct HookClock : VirtualDriveClock {
    std::function<void()> hook;
    void SleepMilliseconds(int milliseconds) override
    {
        if (hook)
            hook();
        VirtualDriveClock::SleepMilliseconds(milliseconds);
    }
};

struct Rig {
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    HookClock clock;
    AutoCommStopToken stop;
    AutoCommWorkerContext context;
    AutoCommutationData record = AutoCommutationViewDefaults();
    std::vector<std::string> errors;
    std::vector<double> progress;
    int prompts = 0;
    std::size_t writesAtPrompt = 0;

    Rig()
    {
        EXPECT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 8.0});
        fake->SetAnswer("GetBaudRate", {.text = u"115200"});
        fake->SetAnswer("GetParameterValueDouble", 0x190023, {.real = 20.0});
        fake->SetAnswer("GetParameterValueInt", 0x40001, {.value = 1000000});
        const std::vector<double> trace = MotorTrace();
        fake->SetAnswer("GetTraceDataSize", {.result = static_cast<std::int64_t>(trace.size() / 4 * 12)});
        std::vector<std::uint8_t> bytes(trace.size() * sizeof(double));
        std::memcpy(bytes.data(), trace.data(), bytes.size());
        fake->SetAnswer("GetTraceData", {.bytes = bytes});
        fake->SetTraceChannels(4);
        context.pellix = pellix.p;
        context.clock = &clock;
        context.stop = &stop;
        context.rotationStep = kStep;
        context.logFolder = ::testing::TempDir();
        context.askAtRest = [this] {
            ++prompts;
            writesAtPrompt = fake->CountCalls("WriteParameterToDrive");
        };
        context.showError = [this](const std::string& text) { errors.push_back(text); };
        context.progress = [this](double p) { progress.push_back(p); };
    }

    double Run() { return RunAutoCommutationWorker(context, record); }
    std::vector<std::string> Writes() const
    {
        return fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble", "WriteParameterToDrive",
                                "WriteParameterVerifiedToDrive"});
    }
    // Nothing after the put-back, and the put-back last of all.
    void ExpectPutBackLast() const
    {
        const std::vector<std::string> w = Writes();
        ASSERT_GE(w.size(), kPutBack.size());
        EXPECT_EQ(std::vector<std::string>(w.end() - kPutBack.size(), w.end()), kPutBack);
    }
    bool Untouched() const { return ToBytes(record) == ToBytes(AutoCommutationViewDefaults()); }
};

std::vector<std::string> ExpectedSetUp()
{
    std::vector<std::string> w = {SetI(0x2E0000, 4),   SetD(0x2E0003, 0.0),   SetI(0x2E0002, 0),
                                  SetI(0x2E0001, 0),   SetD(0x2E0004, 0.0),   SetD(0x2E0005, 0.0),
                                  SetD(0x2E0006, 0.0), VerifiedWr(0x402E0000)};
    for (int i = 1; i <= 36; ++i) {
        w.push_back(SetD(0x340003, i * kStep));
        w.push_back(Wr(0x340003));
    }
    for (const std::string& s : {SetI(0x2E0000, 2), SetD(0x2E0003, 0.9990234375), SetI(0x2E0002, 0),
                                 SetI(0x2E0001, 36000), SetD(0x2E0004, 0.49951171875), SetD(0x2E0005, 1.0 / 36000),
                                 SetD(0x2E0006, 0.0), SetI(0x80000000, 2), SetI(0x80000001, 0), SetD(0x60002, 0.0),
                                 SetI(0x80000004, 0), SetI(0x80000005, 0), SetI(0x80000006, 199), SetI(0x80000008, 15)})
        w.push_back(s);
    return w;
}

TEST(AutoCommWorker, AWholeRunInItsOrderAnalysesTheTraceItCaptured)
{
    Rig rig;
    EXPECT_EQ(rig.Run(), kAutoCommFinished);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(rig.stop.Stopped());  // a finished run stops itself
    ASSERT_FALSE(rig.progress.empty());
    EXPECT_EQ(rig.progress.back(), kAutoCommFinished);
    EXPECT_TRUE(std::is_sorted(rig.progress.begin(), rig.progress.end()));

    std::vector<std::string> expected = ExpectedSetUp();
    for (const std::string& s :
         {SetI(0x80000009, 40), SetI(0x8000000A, 47), SetI(0x8000000B, 43), SetI(0x8000000C, 0), SetI(0x8000000D, 0),
          SetI(0x80000007, 3072), Wr(0x40060000), Wr(0x402E0000), Wr(0x60000), SetI(0x2E0002, 36001),
          SetD(0x2E0005, 0.0), SetD(0x2E0006, 1.0 / 36001), Wr(0x402E0000)})
        expected.push_back(s);
    expected.insert(expected.end(), kPutBack.begin(), kPutBack.end());
    EXPECT_EQ(rig.Writes(), expected);
    EXPECT_EQ(rig.prompts, 1);
    EXPECT_EQ(rig.writesAtPrompt, 36u);  // the 36 alignment steps (the idle block is written verified)

    // The alignment: 36 steps 55 ms apart, then 500 ms.
    const std::vector<int> pauses = rig.clock.Pauses();
    int aligned = 0;
    for (int p : pauses)
        aligned += p;
    EXPECT_GE(aligned, 36 * 55 + 500);

    // The record is the model's motor.
    EXPECT_EQ(rig.record.checkFlags, 0xFFFF);
    EXPECT_EQ(rig.record.checkFlags2, 0xFFFF);
    EXPECT_NEAR(rig.record.countsPerCycle, 4000, 1);
    EXPECT_EQ(rig.record.hallStateMask, 126);
    EXPECT_EQ(rig.record.encoderPolarity, 1);
}

// A block write waiting in the server's queue goes out with the values the
// server holds when it is sent: the ramp's values are set only once the idle
// generator has left, however long the link takes with it.
TEST(AutoCommWorker, TheRampIsSetOnlyOnceTheIdleGeneratorHasLeft)
{
    constexpr ULONG kIdleHandle = 7;
    Rig rig;
    rig.fake->SetAnswer("WriteParameterVerifiedToDrive", 0x402E0000, {.result = 1, .value = kIdleHandle});
    rig.fake->SetAnswer("MessageVerifiedSentStatus", kIdleHandle, {.result = 0});
    int polls = 0;
    rig.fake->OnCall("MessageVerifiedSentStatus", [&](const FakePellix::Call& call) {
        if (call.text == PellixCall("MessageVerifiedSentStatus", kIdleHandle, ULONG{100}) && ++polls == 3)
            rig.fake->SetAnswer("MessageVerifiedSentStatus", kIdleHandle, {.result = 1, .value = 1});
    });
    EXPECT_EQ(rig.Run(), kAutoCommFinished);
    const std::vector<std::string> calls =
        rig.fake->CallTexts({"WriteParameterVerifiedToDrive", "MessageVerifiedSentStatus", "SetParameterValueInt"});
    const auto idle = std::find(calls.begin(), calls.end(), VerifiedWr(0x402E0000));
    const auto ramp = std::find(calls.begin(), calls.end(), SetI(0x2E0000, 2));
    ASSERT_NE(idle, calls.end());
    ASSERT_NE(ramp, calls.end());
    EXPECT_EQ(std::count(idle, ramp, PellixCall("MessageVerifiedSentStatus", kIdleHandle, ULONG{100})), 3);
    EXPECT_EQ(polls, 3);
}

TEST(AutoCommWorker, WithoutTheHallChannelTheTraceHasFiveWords)
{
    Rig rig;
    rig.fake->SetResult("IsAvailable", 0x80001, 0);
    rig.fake->SetAnswer("GetTraceDataSize", {.result = 0});
    rig.Run();
    const std::vector<std::string> w = rig.Writes();
    std::vector<std::string> expected = ExpectedSetUp();
    for (const std::string& s :
         {SetI(0x80000009, 47), SetI(0x8000000A, 43), SetI(0x8000000B, 0), SetI(0x8000000C, 0), SetI(0x80000007, 3070)})
        expected.push_back(s);
    ASSERT_GE(w.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(std::count(w.begin(), w.end(), SetI(0x80000009, 40)), 0);
}

TEST(AutoCommWorker, EveryEarlyEndPutsTheDriveBackAndMovesNothingAfterIt)
{
    enum class End { AlignStep, Prompt, Capture, RefusedRead, ServerFailure };
    for (End end : {End::AlignStep, End::Prompt, End::Capture, End::RefusedRead, End::ServerFailure}) {
        Rig rig;
        std::size_t stopAt = 0;  // the write count when the stop came
        switch (end) {
        case End::AlignStep:  // after the fifth step
            rig.clock.hook = [&] {
                if (rig.fake->CountCalls("WriteParameterToDrive") == 5 && !rig.stop.Stopped()) {
                    rig.stop.Stop();
                    stopAt = rig.Writes().size();
                }
            };
            break;
        case End::Prompt:
            rig.context.askAtRest = [&] {
                rig.stop.Stop();
                stopAt = rig.Writes().size();
            };
            break;
        case End::Capture:
            rig.fake->OnCall("GetParameterValueInt", [&](const FakePellix::Call& call) {
                if (call.text.find(std::to_string(0x40001)) != std::string::npos &&
                    rig.fake->CountCalls("GetParameterValueInt") > 20 && !rig.stop.Stopped()) {
                    rig.stop.Stop();
                    stopAt = rig.Writes().size();
                }
            });
            break;
        case End::RefusedRead:
            rig.fake->OnCall("ReadParameterVerifiedFromDrive", [&](const FakePellix::Call&) {
                if (rig.fake->CountCalls("ReadParameterVerifiedFromDrive") == 10) {
                    rig.fake->SetAnswer("MessageVerifiedSentStatus", {.result = 1, .value = 3});
                    stopAt = rig.Writes().size();
                }
            });
            break;
        case End::ServerFailure:
            rig.fake->Fail("GetTraceDataSize", E_FAIL);
            break;
        }
        EXPECT_EQ(rig.Run(), kAutoCommStopped) << int(end);
        EXPECT_EQ(rig.progress.back(), kAutoCommStopped) << int(end);
        EXPECT_TRUE(rig.stop.Stopped()) << int(end);
        EXPECT_TRUE(rig.Untouched()) << int(end);
        rig.ExpectPutBackLast();
        // After the stop only the put-back: no current command but 0, no
        // generator block but the idle one.
        const std::vector<std::string> w = rig.Writes();
        if (end != End::ServerFailure) {
            ASSERT_GT(stopAt, 0u) << int(end);
            EXPECT_EQ(std::vector<std::string>(w.begin() + static_cast<long>(stopAt), w.end()), kPutBack) << int(end);
        }
        const std::size_t errors = end == End::RefusedRead || end == End::ServerFailure ? 1 : 0;
        EXPECT_EQ(rig.errors.size(), errors) << int(end);
        if (errors == 1) {
            EXPECT_EQ(rig.errors[0].rfind(kAutoCommErrorText, 0), 0u);
        }
        if (end == End::Prompt || end == End::AlignStep) {
            EXPECT_EQ(std::count(w.begin(), w.end(), Wr(0x40060000)), 0) << int(end);
        }
    }
}

}  // namespace

namespace {

// The debug log: written when "autocommdata.txt" exists or in the
// engineering mode; after a finished run only "autocommdata1.txt" remains,
// after a stopped one "autocommdata.txt" stays, closed. A link planted under
// either name is never followed: the file it names keeps its contents, and
// a log that was asked for and not written is said.
TEST(AutoCommWorker, TheDebugLogAndItsCopy)
{
    enum class Plant { None, File, LinkAsLog, LinkAsCopy };
    struct Row {
        const char* name;
        bool engineering;
        Plant plant;  // what is under the log's names before the run
        bool stop;
        bool logged;
        bool copy;
        bool left;
        const char* error;  // nullptr: none shown
    };
    const Row rows[] = {
        {"engineering mode", true, Plant::None, false, true, true, false, nullptr},
        {"a log file present", false, Plant::File, false, true, true, false, nullptr},
        {"neither", false, Plant::None, false, false, false, false, nullptr},
        {"stopped", true, Plant::None, true, false, false, true, nullptr},
        {"a link planted as the log", false, Plant::LinkAsLog, false, false, false, true, "is a symbolic link"},
        {"a link planted as the log, engineering mode", true, Plant::LinkAsLog, false, false, false, true,
         "is a symbolic link"},
        {"a link planted as the copy", true, Plant::LinkAsCopy, false, true, true, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "autocomm-log";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::filesystem::path victim = folder / "private.txt";
        std::ofstream(victim) << "precious\n";
        if (r.plant == Plant::File)
            std::ofstream(folder / "autocommdata.txt") << "old\n";
        if (r.plant == Plant::LinkAsLog)
            std::filesystem::create_symlink(victim, folder / "autocommdata.txt");
        if (r.plant == Plant::LinkAsCopy)
            std::filesystem::create_symlink(victim, folder / "autocommdata1.txt");
        Rig rig;
        rig.context.logFolder = folder;
        rig.context.engineeringMode = r.engineering;
        if (r.stop)
            rig.fake->Fail("GetTraceDataSize", E_FAIL);
        rig.Run();
        {
            std::ifstream in(victim);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "precious\n") << r.name;
        }
        const bool shown = std::any_of(rig.errors.begin(), rig.errors.end(), [&](const std::string& e) {
            return r.error != nullptr && e.find("The AutoComm log " + (folder / "autocommdata.txt").string() +
                                                " is not written: it " + r.error) != std::string::npos;
        });
        EXPECT_EQ(shown, r.error != nullptr) << (rig.errors.empty() ? "" : rig.errors.front());
        EXPECT_EQ(std::filesystem::exists(folder / "autocommdata1.txt"), r.copy) << r.name;
        EXPECT_EQ(std::filesystem::exists(folder / "autocommdata.txt") ||
                      std::filesystem::is_symlink(folder / "autocommdata.txt"),
                  r.left)
            << r.name;
        if (r.logged) {
            std::ifstream copy(folder / "autocommdata1.txt");
            std::string line;
            int lines = 0;
            bool slope = false;
            while (std::getline(copy, line)) {
                ++lines;
                slope = slope || line.rfind("positive slope = ", 0) == 0;
            }
            EXPECT_GT(lines, 5000) << r.name;
            EXPECT_TRUE(slope) << r.name;
        }
        std::filesystem::remove_all(folder);
    }
}

}  // namespace

namespace {

TEST(AutoCommWorker, TheRotationStepIsAThirtySixthOfTheTargetAndTheLastStepReachesIt)
{
    SetRotationStep(7.2);
    EXPECT_NEAR(RotationStep(), 0.2, 1e-12);
    AutoCommWorkerContext fresh;
    EXPECT_NEAR(fresh.rotationStep, 0.2, 1e-12);  // a new run takes the step the start set
    Rig rig;
    rig.context.rotationStep = RotationStep();
    int modified = 0;
    rig.context.markModified = [&] { ++modified; };
    EXPECT_TRUE(AlignRotor(rig.context));
    EXPECT_EQ(modified, 1);
    const std::vector<std::string> w = rig.Writes();
    ASSERT_EQ(w.size(), 72u);
    EXPECT_EQ(w[70], PellixCall("SetParameterValueDouble", LONG(0x340003), 36 * RotationStep()));
    EXPECT_NEAR(36 * RotationStep(), 7.2, 1e-12);
    // In drive time: one wait of 55 ms after each step, then one of 500 ms.
    std::vector<int> pace(36, 55);
    pace.push_back(500);
    EXPECT_EQ(rig.clock.Pauses(), pace);
    SetRotationStep(0.0);
}

// A stop ends a wait of the worker at once, also on the steady clock: the
// token wakes the clock the run waits on.
TEST(AutoCommWorker, AStopEndsAWaitOnTheSteadyClock)
{
    qvx_drive::IDriveClock& clock = qvx_drive::GetSteadyDriveClock();
    AutoCommStopToken stop;
    std::atomic<bool> waiting{false};
    bool goesOn = true;
    std::thread worker([&] {
        waiting = true;
        // An hour: only the stop ends it.
        goesOn = drive_calls::Pause(clock, stop, 60 * 60 * 1000);
    });
    while (!waiting)
        std::this_thread::yield();
    stop.Stop();
    worker.join();
    EXPECT_FALSE(goesOn);
    // A wait that nothing ends runs to its deadline and goes on.
    AutoCommStopToken idle;
    EXPECT_TRUE(drive_calls::Pause(clock, idle, 1));
}

}  // namespace

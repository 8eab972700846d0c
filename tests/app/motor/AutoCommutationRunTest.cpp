// One run behind its progress dialog, with the worker on its own thread:
// a finished run hands its record over; a cancel at once or with the at-rest
// prompt open stops the worker, closes the prompt, and leaves the drive put
// back, its generator idle, with no moving write after the cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/motor/AutoCommutation.h"
#include "tools/drivesim/MotorModel.h"

namespace {

using namespace qvx_motor;

// The codes in this file are unsigned literals below 0x80000000, so the cast to LONG keeps their
// value. What changes is the type that goes into the expected call text.
LONG Code(std::uint32_t code)
{
    return static_cast<LONG>(code);
}
std::string Wr(std::uint32_t code)
{
    return PellixCall("WriteParameterToDrive", Code(code));
}
std::string SetD(std::uint32_t code, double value)
{
    return PellixCall("SetParameterValueDouble", Code(code), value);
}

// The fake server and virtual clock of one run. The context holds plain pointers to both, so each
// test declares its Rig before the CAutoCommutation and the pointers stay valid for the whole run.
// The record starts at the view defaults, which lets a cancelled run be checked by comparing
// bytes.
struct Rig {
    CComPtr<IPellix> pellix;
    FakePellix* fake = nullptr;
    VirtualDriveClock clock;
    AutoCommWorkerContext context;
    AutoCommutationData record = AutoCommutationViewDefaults();

    Rig()
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        fake = static_cast<FakePellix*>(pellix.p);
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 8.0});
        fake->SetAnswer("GetBaudRate", {.text = u"115200"});
        fake->SetAnswer("GetParameterValueDouble", 0x190023, {.real = 20.0});
        fake->SetAnswer("GetParameterValueInt", 0x40001, {.value = 1000000});
        drivesim::MotorModel::Config c;
        c.hallPhase = 31.0;
        c.indexAngles = {41.0 / 4.0};
        drivesim::MotorModel motor(c);
        const std::vector<double> trace =
            drivesim::TraceValues(drivesim::RunSweep(motor, {0.0, 2.0, 3240, 6480}), drivesim::MotorTraceLayout::Full);
        // The size answer counts 12 for every four doubles of the trace, while GetTraceData hands
        // over the doubles themselves. A trace of 400 doubles would be announced as 400 / 4 * 12 =
        // 1200 and delivered as 3200 bytes.
        fake->SetAnswer("GetTraceDataSize", {.result = static_cast<std::int64_t>(trace.size() / 4 * 12)});
        std::vector<std::uint8_t> bytes(trace.size() * sizeof(double));
        std::memcpy(bytes.data(), trace.data(), bytes.size());
        fake->SetAnswer("GetTraceData", {.bytes = bytes});
        fake->SetTraceChannels(4);
        context.pellix = pellix.p;
        context.clock = &clock;
        context.rotationStep = 0.05;
        context.logFolder = ::testing::TempDir();
    }
    std::vector<std::string> Writes() const
    {
        return fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble", "WriteParameterToDrive",
                                "WriteParameterVerifiedToDrive"});
    }
    // After the first put-back began: nothing that moves the motor, and the put-back last.
    void ExpectNothingMovesAfterTheCancel() const
    {
        const std::vector<std::string> w = Writes();
        // The alignment's values are multiples of the 0.05 step, starting at one step and not at
        // 0, so the first 0.0 for this code marks the start of the put-back. Without the assertion
        // below, a missing put-back would leave an empty range in which nothing is counted and the
        // loop passes.
        const auto first = std::find(w.begin(), w.end(), SetD(0x340003, 0.0));
        ASSERT_NE(first, w.end());
        for (const std::string& moving : {Wr(0x340003), Wr(0x40060000), Wr(0x60000)})
            EXPECT_EQ(std::count(first, w.end(), moving), 0) << moving;
        // The cancel's put-back ends with the generator idle: type 4, and
        // amplitude, duty, period, offset and both slopes 0.
        const std::vector<std::string> idle = {PellixCall("SetParameterValueInt", Code(0x2E0000), 4),
                                               SetD(0x2E0003, 0.0),
                                               PellixCall("SetParameterValueInt", Code(0x2E0002), 0),
                                               PellixCall("SetParameterValueInt", Code(0x2E0001), 0),
                                               SetD(0x2E0004, 0.0),
                                               SetD(0x2E0005, 0.0),
                                               SetD(0x2E0006, 0.0),
                                               Wr(0x402E0000)};
        // The last check reads two places before the idle block, so the list needs 8 + 2 = 10
        // entries. The entry between the zero command and the idle block is not compared.
        ASSERT_GE(w.size(), idle.size() + 2);
        EXPECT_EQ(std::vector<std::string>(w.end() - static_cast<long>(idle.size()), w.end()), idle);
        EXPECT_EQ(*(w.end() - static_cast<long>(idle.size()) - 2), SetD(0x340003, 0.0));
    }
};

TEST(AutoCommutationRun, AFinishedRunHandsOverItsRecord)
{
    Rig rig;
    CAutoCommutation run;
    int polls = 0;
    // This callback plays the progress dialog on the test's thread while the worker runs on its
    // own. The limit of 100000 polls, each at least 1 ms, keeps a stuck worker from holding the
    // loop forever.
    const int result = run.Run(rig.context, &rig.record, [&](CAutoCommutation& r) {
        while (r.GetProgress() < kAutoCommFinished && polls < 100000) {
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return r.GetProgress() == kAutoCommStopped ? CAutoCommutation::kCancel : CAutoCommutation::kOk;
    });
    EXPECT_EQ(result, CAutoCommutation::kOk);
    EXPECT_EQ(run.GetProgress(), kAutoCommFinished);
    EXPECT_EQ(rig.record.checkFlags, 0xFFFF);
    EXPECT_EQ(rig.record.checkFlags2, 0xFFFF);
    EXPECT_NEAR(rig.record.countsPerCycle, 4000, 1);
}

TEST(AutoCommutationRun, ACancelAtOnceStopsTheWorkerAndPutsTheDriveBack)
{
    Rig rig;
    CAutoCommutation run;
    // The callback answers without looking at the progress, so the cancel can meet the worker at
    // whatever point it has reached. The checks therefore ask for the put-back and the untouched
    // record, not for a number of steps done before.
    EXPECT_EQ(run.Run(rig.context, &rig.record, [](CAutoCommutation&) { return CAutoCommutation::kCancel; }),
              CAutoCommutation::kCancel);
    EXPECT_EQ(ToBytes(rig.record), ToBytes(AutoCommutationViewDefaults()));
    rig.ExpectNothingMovesAfterTheCancel();
}

TEST(AutoCommutationRun, ACancelWithThePromptOpenClosesItAndStartsNoRamp)
{
    for (int result : {CAutoCommutation::kCancel, CAutoCommutation::kAbort}) {
        Rig rig;
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        bool closed = false;
        // The prompt holds the worker here until it is closed. The order is fixed by the two
        // flags: the worker sets open, the dialog callback waits for that and answers, and the
        // closing callback sets closed and frees the worker. Because both waits test a flag, a
        // notification sent before the other side waits is not lost.
        rig.context.askAtRest = [&] {
            std::unique_lock guard(lock);
            open = true;
            changed.notify_all();
            changed.wait(guard, [&] { return closed; });
        };
        CAutoCommutation run;
        const int answered = run.Run(
            rig.context, &rig.record,
            [&](CAutoCommutation&) {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return open; });
                return result;
            },
            [&] {
                std::lock_guard guard(lock);
                closed = true;
                changed.notify_all();
            });
        EXPECT_EQ(answered, result);
        EXPECT_TRUE(closed);
        // These counts cover the whole list, not just the part after the put-back began: a run
        // cancelled at the prompt must not have sent either block at any time.
        const std::vector<std::string> w = rig.Writes();
        EXPECT_EQ(std::count(w.begin(), w.end(), Wr(0x40060000)), 0);
        EXPECT_EQ(std::count(w.begin(), w.end(), Wr(0x60000)), 0);
        rig.ExpectNothingMovesAfterTheCancel();
        EXPECT_EQ(ToBytes(rig.record), ToBytes(AutoCommutationViewDefaults()));
    }
}

}  // namespace

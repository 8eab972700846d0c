#pragma once
// What the loop views' poll benchmarks share: the program started on the real
// server and connected over a pty to the simulated drive, one view opened by
// its command with read access only (it polls rather than edits), and one tick
// of its poll timer measured an iteration beside its period, the wire time of
// the reads the tick asks for at 115200 baud (ten bits a byte) and the 16 ms
// one frame of a 60 Hz display allows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "platform/ui/View.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace loops_bench {

constexpr std::int32_t kPaceBaud = 115200;
constexpr double kFrameMs = 16.0;

// The view, how it is opened and what one tick of its poll asks of the drive.
struct PollView {
    UINT command = 0;           // opens the view
    const char* document = "";  // its document's name
    UINT timerId = 0;
    UINT periodMs = 0;
    std::size_t readsPerTick = 1;
    // Whether the opened view polls (the view's own timer state).
    std::function<bool(CView*)> polls;
};

struct PollResult {
    double tickMs = 0;
    double wireMs = 0;
    double slowestMs = 0;
};

// The test start-up of the program, run outside a test.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

// A serial frame: its header, and a checksum after any data.
inline double FrameBytes(std::size_t data)
{
    return 8.0 + (data == 0 ? 0.0 : static_cast<double>(data) + 2.0);
}

// The wire time of every request the drive took since its journal was
// cleared, with its answer.
inline double WireMs(drivesim::DriveSimulator& sim)
{
    double wire = 0;
    for (const drivesim::JournalEntry& e : sim.Journal()) {
        const std::size_t image = sim.GetBlockImage(e.request.index).value_or(std::vector<std::uint8_t>{}).size();
        const double bytes =
            FrameBytes(e.request.data.size()) + FrameBytes(e.request.operation == drivesim::kOperationRead ? image : 0);
        wire += bytes * 10.0 * 1000.0 / kPaceBaud;
    }
    return wire;
}

// Waits until the drive took no request for 200 ms (at most 10 s).
inline void WaitUntilQuiet(drivesim::DriveSimulator& sim)
{
    std::size_t seen = sim.Journal().size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto quietSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = sim.Journal().size();
        if (now != seen) {
            seen = now;
            quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince >= std::chrono::milliseconds(200)) {
            return;
        }
    }
}

// Everything queued at the server before has been answered: a verified read
// of the control board's serial number behind it came back.
inline bool Settle(IPellix& pellix)
{
    ULONG handle = 0, status = 0, sent = 0;
    LONG queued = 0;
    if (FAILED(pellix.ReadParameterVerifiedFromDrive(0x230003, &handle, &queued)) || queued != 1)
        return false;
    return SUCCEEDED(pellix.MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
}

inline PollResult MeasurePoll(benchmark::State& state, const PollView& poll)
{
    PollResult result;
    Rig rig;
    rig.SetUp();
    // The profile's images alone: the poll reads the blocks as the firmware lays them out.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly({}));
    drivesim::DriveSimulator& sim = drive.Sim();
    const std::string port = sim.StartPty();
    auto app = rig.StartConnectedOnPort(port);
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    if (!app->IsServerReady() || app->Frame() == nullptr) {
        state.SkipWithError("the program did not connect to the simulated drive");
        finish();
        return result;
    }
    // Read access only: the view may not edit and follows the drive.
    app->SetAccessLevel(1);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, poll.command);
    shell_test::PumpEvents();
    CView* view = app->FindOpenView(poll.document);
    if (view == nullptr || !poll.polls(view)) {
        state.SkipWithError((std::string("the view \"") + poll.document + "\" does not poll").c_str());
        finish();
        return result;
    }
    sim.SetPaceBaud(kPaceBaud);

    double total = 0;
    double wire = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The period passes (the reads the last tick asked for drain).
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(poll.periodMs));
        shell_test::PumpEvents();
        sim.ClearJournal();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->SendMessage(WM_TIMER, poll.timerId, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The reads the tick asked for, on the wire.
        sim.WaitForRequests(poll.readsPerTick, std::chrono::milliseconds(2000));
        if (poll.readsPerTick > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const drivesim::JournalEntry& e : sim.Journal()) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(std::vector<std::uint8_t>{}).size();
            const double bytes = FrameBytes(e.request.data.size()) +
                                 (e.request.operation == drivesim::kOperationRead ? FrameBytes(image) : FrameBytes(0));
            wire += bytes * 10.0 * 1000.0 / kPaceBaud;
        }
        state.ResumeTiming();
        total += took;
        result.slowestMs = std::max(result.slowestMs, took);
        ++ticks;
    }
    result.tickMs = ticks ? total / static_cast<double>(ticks) : 0;
    result.wireMs = ticks ? wire / static_cast<double>(ticks) : 0;
    state.counters["tick_ms"] = result.tickMs;
    state.counters["share_of_period"] = result.tickMs / poll.periodMs;
    state.counters["wire_ms"] = result.wireMs;
    state.counters["tick_over_wire"] = result.wireMs > 0 ? result.tickMs / result.wireMs : 0;
    state.counters["tick_over_frame"] = result.tickMs / kFrameMs;
    finish();
    return result;
}

inline void PrintPoll(const PollView& poll, const PollResult& r)
{
    std::printf("timer %u: a tick takes %.2f ms (%.1f%% of its %u ms period, slowest %.2f ms, %.0f%% of a 16 ms "
                "frame); the reads it asks for need %.2f ms on the wire (tick / wire = %.2f)\n",
                poll.timerId, r.tickMs, 100.0 * r.tickMs / poll.periodMs, poll.periodMs, r.slowestMs,
                100.0 * r.tickMs / kFrameMs, r.wireMs, r.wireMs > 0 ? r.tickMs / r.wireMs : 0.0);
}

// The benchmark program of one view: one benchmark, then the figures printed.
inline int RunPollBenchmark(int argc, char** argv, const char* name, const PollView& poll)
{
    shell_test::EnsureApplication();
    PollResult result;
    benchmark::RegisterBenchmark(name, [&](benchmark::State& state) { result = MeasurePoll(state, poll); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintPoll(poll, result);
    benchmark::Shutdown();
    return 0;
}

}  // namespace loops_bench

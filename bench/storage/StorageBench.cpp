// The drive's storage areas moved whole over a pty paced at 115200 baud: the
// user memory (8192 bytes) written and read through its 64-byte window, and
// a motion-engine script area (4096 bytes) through its 256-byte window. Each
// prints the measured time over the time the frames need on a wire (ten
// bits a byte, both directions), and what remains beyond the wire time per
// message.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "WireTime.h"
#include "tests/e2e/storage/StorageRig.h"

namespace {

using storagerig::Bytes;
using storagerig::StorageRig;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kBaud = 115200;
constexpr std::uint32_t kUserBytes = 8192;
constexpr std::uint32_t kMotionBytes = 4096;
using wiretime::WireBytes;

void Measure(benchmark::State& state, const char* what, const std::function<bool(StorageRig&)>& transfer)
{
    StorageRig rig(kUserBytes, kMotionBytes);
    if (!rig.Connect()) {
        state.SkipWithError("no drive");
        return;
    }
    rig.SetProjectRelease(2304);
    rig.Session().Manager().SetBaudRate(std::to_string(kBaud));
    rig.Sim().SetPaceBaud(kBaud);
    // The memory's size is read once, before the first transfer.
    Bytes first(2, 0);
    rig.Session().ReadUserMemoryStorage(0, 1, first.data());

    double measured = 0.0;
    double wire = 0.0;
    std::size_t messages = 0;
    for (auto _ : state) {
        rig.Sim().ClearJournal();
        const Clock::time_point start = Clock::now();
        const bool done = transfer(rig);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!done || !rig.Session().Manager().WaitForIdle(std::chrono::seconds(20))) {
            state.SkipWithError("the transfer failed");
            return;
        }
        std::size_t count = 0;
        wire += WireBytes(rig.Sim(), &count) * 10.0 / kBaud;
        measured += seconds;
        messages += count;
    }
    if (wire <= 0.0 || messages == 0)
        return;
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    state.counters["measured_over_wire"] = measured / wire;
    state.counters["turnaround_us_per_message"] = (measured - wire) * 1e6 / static_cast<double>(messages);
    std::printf("%s at %d baud: measured / wire = %.3f; turnaround %.0f us a message over %zu messages\n", what, kBaud,
                measured / wire, (measured - wire) * 1e6 / static_cast<double>(messages),
                messages / static_cast<std::size_t>(state.iterations()));
}

void BM_UserMemoryWrite(benchmark::State& state)
{
    Measure(state, "user memory write (8192 bytes)", [](StorageRig& rig) {
        Bytes bytes(kUserBytes, 0x5A);
        return rig.Session().WriteUserMemoryStorage(0, kUserBytes / 2, bytes.data()) == 1;
    });
}

void BM_UserMemoryRead(benchmark::State& state)
{
    Measure(state, "user memory read (8192 bytes)", [](StorageRig& rig) {
        Bytes bytes(kUserBytes, 0);
        return rig.Session().ReadUserMemoryStorage(0, kUserBytes / 2, bytes.data()) == 1;
    });
}

void BM_MotionEngineDownload(benchmark::State& state)
{
    Measure(state, "motion-engine download (4096 bytes)", [](StorageRig& rig) {
        Bytes bytes(kMotionBytes, 0xA5);
        return rig.Session().PutStorage(MotionEngineStorage, kMotionBytes / 2, bytes.data()) == 1;
    });
}

void BM_MotionEngineUpload(benchmark::State& state)
{
    Measure(state, "motion-engine upload (4096 bytes)", [](StorageRig& rig) {
        // An emptied cache is no longer the drive's: the upload reads.
        rig.Session().SetMotionEngineStorageCache({});
        Bytes bytes(kMotionBytes, 0);
        return rig.Session().GetStorage(MotionEngineStorage, kMotionBytes / 2, bytes.data()) == 1;
    });
}

}  // namespace

BENCHMARK(BM_UserMemoryWrite)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UserMemoryRead)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionEngineDownload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionEngineUpload)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

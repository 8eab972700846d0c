// A firmware update in real time against the drive simulator pacing its
// bytes at 115200 baud: a single-segment MAIN image of 910 chunks of 72
// bytes (65520 bytes, the largest whole number of chunks in 64 KiB). The
// transfer phase, from the first image chunk the drive takes to the empty
// programming queue, is measured against the time its frames need on a
// wire (ten bits a byte, the chunk requests and their answers). The fixed
// sleeps and step intervals of the whole update (every wait of the engine
// that ran to its deadline) are reported apart, as is the whole update.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "server/firmware/BurnClock.h"
#include "server/firmware/FirmwareBurn.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/firmware/KffWriter.h"
#include "tools/drivesim/BootLoader.h"

namespace {

using namespace sessionrig;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kBaud = 115200;
constexpr std::size_t kChunk = 72;
constexpr std::size_t kChunks = 910;
// A frame: start byte, five header bytes, two header checksum bytes; data
// and two data checksum bytes when it carries data.
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;
constexpr std::uint16_t kImageIndex = drivesim::BootLoader::kImageIndex;

// The real clock, keeping the waits that ran to their deadline: the
// update's fixed sleeps and step intervals (waits without a deadline, such
// as the parked worker's, are not kept).
class TallyingClock : public IBurnClock {
public:
    TimePoint Now() override { return clock_.Now(); }
    bool WaitUntil(TimePoint deadline, const std::function<bool()>& ready) override
    {
        const TimePoint start = clock_.Now();
        const bool result = clock_.WaitUntil(deadline, ready);
        if (!result && deadline != TimePoint::max()) {
            std::lock_guard guard(lock_);
            waits_.push_back({start, deadline});
        }
        return result;
    }
    void Notify() override { clock_.Notify(); }

    // Milliseconds of the waits kept, inside and outside [from, to].
    void WaitedMs(TimePoint from, TimePoint to, double* inside, double* outside)
    {
        std::lock_guard guard(lock_);
        double in = 0.0;
        double all = 0.0;
        for (const auto& [start, end] : waits_) {
            all += std::chrono::duration<double, std::milli>(end - start).count();
            const TimePoint a = std::max(start, from);
            const TimePoint b = std::min(end, to);
            if (b > a)
                in += std::chrono::duration<double, std::milli>(b - a).count();
        }
        *inside = in;
        *outside = all - in;
    }
    void Reset()
    {
        std::lock_guard guard(lock_);
        waits_.clear();
    }

private:
    CSystemBurnClock clock_;
    std::mutex lock_;
    std::vector<std::pair<TimePoint, TimePoint>> waits_;
};

std::string ZeroSumImage(std::size_t size)
{
    std::string image(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return drivesim::ZeroSumImage(std::move(image));
}

// The image chunks the drive has taken, and the moment the first arrived.
std::size_t ChunksTaken(drivesim::DriveSimulator& sim, Clock::time_point* first)
{
    std::size_t count = 0;
    for (const drivesim::JournalEntry& e : sim.Journal())
        if (e.request.index == kImageIndex && e.request.operation == drivesim::kOperationWrite) {
            if (count == 0 && first != nullptr)
                *first = e.firstByte;
            ++count;
        }
    return count;
}

void BM_MainImageTransfer115200(benchmark::State& state)
{
    // The clock outlives the session whose engine waits on it.
    TallyingClock clock;
    // The drive's boot loader alone: the bench burns firmware.
    SessionRig rig({}, {}, sessionrig::Only(&drivesim::DriveBehaviours::bootLoader));
    if (rig.SetupCode() != INTERFACE_OK || !rig.Connect()) {
        state.SkipWithError("no drive");
        return;
    }
    CDriveSession& session = rig.Session();
    CCommunicationManager& manager = session.Manager();
    manager.SetBaudRate(std::to_string(kBaud));
    rig.Sim().SetPaceBaud(kBaud);
    drivesim::BootLoader& boot = *rig.Drive().Boot();
    session.Burner().SetClock(&clock);

    KffSegment segment;
    segment.beginLine = "[MAIN SEGMENT BEGIN]";
    segment.image = ZeroSumImage(kChunk * kChunks);
    const std::string file = CKffWriter::Write(rig.Folder().Prefix() + "bench.kff", CKffWriter::Segment(segment));

    // A chunk request carries its 72 bytes; its answer carries none.
    const double wirePerChunk = (kFrameOverhead + kChunk + kDataChecksum + kFrameOverhead) * 10.0 / kBaud;
    double transfer = 0.0;
    double wire = 0.0;
    double sleeps = 0.0;
    double sleepsInTransfer = 0.0;
    double whole = 0.0;
    for (auto _ : state) {
        rig.Sim().ClearJournal();
        clock.Reset();
        int32_t code = -1;
        const Clock::time_point start = Clock::now();
        session.BurnFirmwareFile(file, "", 0, &code);
        if (code != 0) {
            state.SkipWithError("the update did not start");
            return;
        }
        // The transfer phase ends when the drive has taken every chunk and
        // the programming queue and the link are empty.
        Clock::time_point first{};
        Clock::time_point end{};
        for (;;) {
            if (ChunksTaken(rig.Sim(), &first) >= kChunks && session.Burner().GetIdleProgress() == 0 &&
                manager.QueueLength() == 0 && !manager.IsBusy()) {
                end = Clock::now();
                break;
            }
            if (session.Burner().IsParked()) {
                state.SkipWithError("the update ended before its image was sent");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (!session.Burner().IsParked())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        whole += std::chrono::duration<double>(Clock::now() - start).count();
        if (boot.Area(0x2222).size() != kChunk * kChunks) {
            state.SkipWithError("the drive's area differs from the image");
            return;
        }
        transfer += std::chrono::duration<double>(end - first).count();
        wire += wirePerChunk * static_cast<double>(kChunks);
        double inside = 0.0;
        double outside = 0.0;
        clock.WaitedMs(first, end, &inside, &outside);
        sleeps += outside;
        sleepsInTransfer += inside;
        // The next pass starts from a running drive again.
        rig.Sim().SetBlockImage(drivesim::BootLoader::kOperationalModeIndex, {5, 0, 0, 0, 0, 0});
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["transfer_ms"] = transfer * 1000.0 / n;
    state.counters["wire_ms"] = wire * 1000.0 / n;
    state.counters["transfer_over_wire"] = transfer / wire;
    state.counters["fixed_waits_outside_transfer_ms"] = sleeps / n;
    state.counters["step_waits_during_transfer_ms"] = sleepsInTransfer / n;
    state.counters["whole_update_ms"] = whole * 1000.0 / n;
    std::printf("MAIN image of %zu bytes at %d baud: transfer / wire = %.3f (%.0f ms over %.0f ms of frames); "
                "fixed sleeps and step intervals outside the transfer %.0f ms (the worker's step waits while the "
                "chunks go out: %.0f ms); whole update %.0f ms\n",
                kChunk * kChunks, kBaud, transfer / wire, transfer * 1000.0 / n, wire * 1000.0 / n, sleeps / n,
                sleepsInTransfer / n, whole * 1000.0 / n);
}

}  // namespace

BENCHMARK(BM_MainImageTransfer115200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

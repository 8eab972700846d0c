// The Critical Event Activity pane's refresh (ReadLog) on the real server
// connected over a pty to the simulated drive paced at 115200 baud, for both
// read plans: the first firmware's two reads of seven records (level 2) and
// the later firmware's 24 reads of one record (level 7). Each refresh is
// reported beside the wire time of its requests (every byte of the page
// selects and record reads, both ways, at ten bits a byte): the ratio is what
// the pane adds to the line's own time.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/config/FaultLogActivityForm.h"
#include "app/config/FaultLogCounterForm.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/FaultLog.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
// A frame: start byte, five message bytes and the header checksum, then the
// data words and, when there are any, their checksum word.
constexpr std::size_t kFrameHeader = 8;
constexpr std::size_t kDataChecksum = 2;

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

std::size_t FrameBytes(std::size_t dataBytes)
{
    return kFrameHeader + dataBytes + (dataBytes != 0 ? kDataChecksum : 0);
}

// The wire time of the log's requests in the journal, in milliseconds.
double WireMilliseconds(const drivesim::DriveSimulator& sim, std::size_t recordsPerRead)
{
    std::size_t bytes = 0;
    for (const drivesim::JournalEntry& entry : sim.Journal()) {
        const drivesim::Request& request = entry.request;
        if (request.index == drivesim::FaultLog::kPageIndex && request.operation == drivesim::kOperationWrite)
            bytes += FrameBytes(request.data.size()) + FrameBytes(0);
        else if (request.index == drivesim::FaultLog::kRecordIndex)
            bytes += FrameBytes(0) + FrameBytes(recordsPerRead * drivesim::FaultLog::kRecordWords * 2);
    }
    return static_cast<double>(bytes) * 10.0 * 1000.0 / kPaceBaud;
}

std::map<std::string, double> ratios;

void BM_ReadLog(benchmark::State& state, std::uint32_t level, const char* firmware)
{
    Rig rig;
    rig.SetUp();
    drivesim::DriveProfile profile;
    profile.featureLevel = level;
    profile.firmwareText = firmware;
    // The profile's images and the drive's fault log alone: the view reads
    // the log.
    drivesim::DriveSetup setup = drivesim::DriveSetup::ProfileOnly(profile);
    setup.behaviours.faultLog = true;
    drivesim::SimulatedDrive drive(setup);
    drivesim::DriveSimulator& sim = drive.Sim();
    drivesim::FaultLog& log = *drive.Faults();
    std::vector<drivesim::FaultLog::Record> records(30);
    for (std::size_t r = 0; r < records.size(); ++r) {
        records[r].fill(0);
        records[r][0] = 0x0100;
        records[r][1] = static_cast<std::uint16_t>((r + 1) * 1000);
        records[r][3] = 0x0008;
        records[r][4] = 500;
    }
    log.SetRecords(records);
    auto app = rig.StartConnectedOnPort(sim.StartPty());
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    shell_test::TestMainFrame* frame = app->Frame();
    if (!app->IsServerReady() || !frame) {
        state.SkipWithError("the program did not connect to the simulated drive");
        finish();
        return;
    }
    sim.SetPaceBaud(kPaceBaud);
    CFaultLogActivityForm& pane = frame->GetCriticalEventsPane();
    pane.ShowPane(TRUE, FALSE, TRUE);
    double refresh = 0;
    double wire = 0;
    for (auto _ : state) {
        sim.ClearJournal();
        const auto start = std::chrono::steady_clock::now();
        pane.ReadLog();
        refresh += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        wire += WireMilliseconds(sim, log.RecordsPerRead());
    }
    if (pane.GetList().GetItemCount() == 0)
        state.SkipWithError("the refresh showed no rows");
    const double ratio = wire > 0 ? refresh / wire : 0;
    state.counters["wire_ms"] = wire / static_cast<double>(state.iterations());
    state.counters["refresh_over_wire"] = ratio;
    ratios[firmware] = ratio;
    finish();
}

BENCHMARK_CAPTURE(BM_ReadLog, seven_records_a_read_level_2, 2u, "TK 2.1")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadLog, one_record_a_read_level_7, 7u, "TK 2.8")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [firmware, ratio] : ratios)
        std::printf("firmware %s: refresh over wire time %.2f (aim: at most 1.5)\n", firmware.c_str(), ratio);
    benchmark::Shutdown();
    return 0;
}

// The time from the connect dialog's OK to the main frame showing the drive's
// project ready (the connection, the post-connect procedure and the upload),
// the program on the real server and the simulated drive paced at 115200
// baud over a pty, beside the server's own project read on the same drive:
// the ratio is what the program adds to the read. It also prints where the
// flow's time goes: its requests against the read's (and which blocks it
// reads more often than the read does), the time on the wire, each idle
// stretch of 10 ms or more between two requests (the waits of the connect
// flow: the half second after the connection attempt, the post-connect
// timer), and the flow in three parts: up to the project read (connection,
// access and status, the signature comparison's reads), the project read
// itself, and the program loading its drive objects after it.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ConnectScript.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr std::uint16_t kApplicationMode = 5;

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::onDialog;
    using ShellTest::programFolder;
    using ShellTest::RegisterRealServer;
    using ShellTest::SetUp;
    using ShellTest::TearDown;
    void TestBody() override {}
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

bool SameRequest(const drivesim::Request& a, const drivesim::Request& b)
{
    return a.operation == b.operation && a.index == b.index && a.words == b.words;
}

// The flow in three parts: up to the project read inside it (the connection
// with its wait, the post-connect timer, the signature comparison), the
// project read, and what follows it (the program loading its drive objects),
// each with its requests and the blocks they read.
void PrintFlowParts(const std::vector<drivesim::JournalEntry>& flow, const std::vector<drivesim::JournalEntry>& read,
                    Clock::time_point ok, Clock::time_point ready)
{
    if (read.size() < 2)
        return;
    // The project read starts where the server's own read's first two
    // requests follow each other, and ends with its last request.
    std::size_t first = flow.size();
    for (std::size_t i = 0; i + 1 < flow.size(); ++i) {
        if (flow[i].firstByte >= ok && SameRequest(flow[i].request, read[0].request) &&
            SameRequest(flow[i + 1].request, read[1].request)) {
            first = i;
            break;
        }
    }
    std::size_t last = flow.size();
    for (std::size_t i = flow.size(); i-- > first && first < flow.size();) {
        if (SameRequest(flow[i].request, read.back().request)) {
            last = i;
            break;
        }
    }
    if (first == flow.size() || last == flow.size())
        return;
    const auto list = [&](std::size_t from, std::size_t to) {
        std::string text;
        for (std::size_t i = from; i < to; ++i) {
            if (flow[i].firstByte < ok)
                continue;
            char item[16];
            std::snprintf(item, sizeof item, " %s%02X", flow[i].request.data.empty() ? "" : "w", flow[i].request.index);
            text += item;
        }
        return text;
    };
    const Clock::time_point readStart = flow[first].firstByte;
    const Clock::time_point afterRead = last + 1 < flow.size() ? flow[last + 1].firstByte : ready;
    std::fprintf(stderr, "  before the project read: %.0f ms, requests (w: a write):%s\n",
                 Seconds(ok, readStart) * 1000, list(0, first).c_str());
    std::fprintf(stderr, "  the project read in the flow: %.0f ms, %zu requests against the server's %zu\n",
                 Seconds(readStart, afterRead) * 1000, last + 1 - first, read.size());
    std::fprintf(stderr, "  after the project read: %.0f ms, requests:%s\n", Seconds(afterRead, ready) * 1000,
                 list(last + 1, flow.size()).c_str());
}

// Where the flow's time goes beside the server's own read: its requests
// against the read's (a block the flow reads more often than the project
// read does is read again), the time on the wire at the paced rate, and every
// idle stretch of 10 ms or more between two requests.
void PrintWhereTheTimeGoes(const std::vector<drivesim::JournalEntry>& flow,
                           const std::vector<drivesim::JournalEntry>& read, Clock::time_point ok,
                           Clock::time_point ready)
{
    std::map<std::uint16_t, int> flowReads;
    std::map<std::uint16_t, int> projectReads;
    for (const drivesim::JournalEntry& e : flow)
        if (e.firstByte >= ok)
            ++flowReads[e.request.index];
    for (const drivesim::JournalEntry& e : read)
        ++projectReads[e.request.index];
    int again = 0;
    std::string againList;
    for (const auto& [index, count] : flowReads) {
        const int extra = std::max(0, count - std::max(projectReads[index], 1));
        again += extra;
        if (extra > 0) {
            char item[32];
            std::snprintf(item, sizeof item, " 0x%02X x%d", index, extra);
            againList += item;
        }
    }
    std::fprintf(stderr, "flow: %zu requests; the server's project read: %zu; read again in the flow: %d\n",
                 static_cast<std::size_t>(std::count_if(
                     flow.begin(), flow.end(), [&](const drivesim::JournalEntry& e) { return e.firstByte >= ok; })),
                 read.size(), again);
    if (!againList.empty())
        std::fprintf(stderr, "  read again (index, extra reads):%s\n", againList.c_str());
    // A request and its answer on the wire at the paced rate: the frame's
    // header and checksums around the data each way.
    const auto wireSeconds = [](const drivesim::Request& r) {
        const bool read = r.data.empty();
        const double bytes =
            7.0 + static_cast<double>(r.data.size()) + (read ? 0.0 : 2.0) + 7.0 + (read ? 2.0 * r.words + 2.0 : 0.0);
        return bytes * 10.0 / kPaceBaud;
    };
    Clock::time_point previous = ok;
    const drivesim::Request* before = nullptr;
    double wire = 0;
    double idle = 0;
    for (const drivesim::JournalEntry& e : flow) {
        if (e.firstByte < ok)
            continue;
        const double busy = before ? wireSeconds(*before) : 0.0;
        const double gap = Seconds(previous, e.firstByte) - busy;
        if (gap >= 0.010)
            std::fprintf(stderr, "  idle %.0f ms after index 0x%02X, before 0x%02X\n", gap * 1000,
                         before ? before->index : 0, e.request.index);
        wire += busy;
        idle += std::max(gap, 0.0);
        previous = e.firstByte;
        before = &e.request;
    }
    if (before)
        wire += wireSeconds(*before);
    std::fprintf(stderr, "  on the wire: %.0f ms; idle between requests: %.0f ms; the flow: %.0f ms\n", wire * 1000,
                 idle * 1000, Seconds(ok, ready) * 1000);
    PrintFlowParts(flow, read, ok, ready);
}

void BM_ConnectToReadyProject(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        rig.SetUp();
        // The profile's images alone, running its application: the flow's
        // reads are the same as the tests'.
        drivesim::DriveProfile profile;
        profile.operationalMode = kApplicationMode;
        drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
        drivesim::DriveSimulator& sim = drive.Sim();
        const std::string port = sim.StartPty();
        qputenv("QVX_EXTRA_SERIAL_PORTS", QByteArray::fromStdString(port));
        rig.RegisterRealServer();
        auto app = std::make_unique<shell_test::ConnectingApp>();
        app->SetProgramFolder(rig.programFolder.path().toStdString());
        app->InitInstance();
        auto finish = [&] {
            rig.faults.clear();
            app->ExitInstance();
            app.reset();
            sim.Stop();
            rig.TearDown();
            qunsetenv("QVX_EXTRA_SERIAL_PORTS");
        };
        shell_test::ConnectingFrame* frame = app->Flow();
        if (!app->IsServerReady() || !frame) {
            state.SkipWithError("the program has no server or frame");
            finish();
            return;
        }
        sim.SetPaceBaud(kPaceBaud);
        Clock::time_point ok;
        rig.onDialog = shell_test::ConnectOverRs232(port, "115200", [&] { ok = Clock::now(); });
        frame->Connect();
        rig.clock->Advance(50);
        const Clock::time_point ready = Clock::now();
        if (!frame->IsProjectReady()) {
            state.SkipWithError("the frame did not show a ready project");
            finish();
            return;
        }
        const std::vector<drivesim::JournalEntry> flow = sim.Journal();
        sim.ClearJournal();
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        LONG result = 0;
        const Clock::time_point readStart = Clock::now();
        pellix->ReadProjectFromDrive(&result);
        const Clock::time_point readEnd = Clock::now();
        pellix.Release();
        PrintWhereTheTimeGoes(flow, sim.Journal(), ok, ready);
        state.SetIterationTime(Seconds(ok, ready));
        state.counters["server_read_s"] = Seconds(readStart, readEnd);
        state.counters["ratio_to_server_read"] = Seconds(ok, ready) / Seconds(readStart, readEnd);
        finish();
    }
}

BENCHMARK(BM_ConnectToReadyProject)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

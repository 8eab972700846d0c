// The time from the connect dialog's OK to the main frame showing the drive's
// project ready (the connection, the post-connect procedure and the upload),
// the program on the real server and the simulated drive paced at 115200
// baud over a pty, beside the server's own project read on the same drive:
// the ratio is what the program adds to the read.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <string>

#include "ConnectScript.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr std::uint16_t kApplicationMode = 5;

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::SetUp;
    using ShellTest::TearDown;
    using ShellTest::RegisterRealServer;
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::onDialog;
    using ShellTest::programFolder;
    void TestBody() override {}
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_ConnectToReadyProject(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        rig.SetUp();
        drivesim::DriveSimulator sim;
        drivesim::DriveProfile profile;
        profile.operationalMode = kApplicationMode;
        profile.Apply(sim);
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
        CComPtr<IPellix> pellix;
        app->GetPellix(pellix);
        LONG result = 0;
        const Clock::time_point readStart = Clock::now();
        pellix->ReadProjectFromDrive(&result);
        const Clock::time_point readEnd = Clock::now();
        pellix.Release();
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

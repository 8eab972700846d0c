// One whole auto-commutation run against the simulated drive's moving motor
// with its drive time paced by the wall clock: the program's worker on the
// real server over a pty at 115200 baud (the line paced as well) turns the
// motor while the drive's oscilloscope records the trace live, and drains
// it as it grows. Reported: the run's wall time, the time of the capture
// (from the ramp's start to the put-back), the trace words the drive
// recorded and how many it lost because the worker did not take them in
// time, and whether the analysis found the motor the drive turns.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/model/commander/AutoCommCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/motor/AutoCommWorker.h"
#include "app/units/UnitDefinitions.h"
#include "tests/e2e/adapter/AdapterRig.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using drivesim::MotorModel;
using drivesim::MovingMotor;

constexpr LONG kPoles = 0x1E000F;
constexpr LONG kSwitchingFrequency = 0x190023;
constexpr LONG kContinuousCurrentLimit = 0x30008;
constexpr LONG kRatedPeakCurrent = 0x19000B;
constexpr std::int32_t kBaud = 115200;

struct LiveResult {
    double runSeconds = 0;
    double captureSeconds = 0;
    std::uint64_t wordsLost = 0;
    std::size_t generatorWrites = 0;
    bool found = false;
    int runs = 0;
};
LiveResult result;

MotorModel::Config EightPoles()
{
    MotorModel::Config c;
    c.polePairs = 4;
    c.countsPerCycle = 4000.0;
    c.hallTable = MotorModel::kHall120;
    c.hallPhase = 31.0;
    c.indexAngles = {41.0 / 4.0};
    return c;
}

drivesim::DriveBehaviours Behaviours()
{
    drivesim::DriveBehaviours b = storagerig::WithStorage();
    b.procedures = true;
    b.scope = true;
    MovingMotor::Options options;
    options.motor = EightPoles();
    options.restDegrees = 100.0;
    options.realTime = true;
    b.motor = options;
    return b;
}

void BM_AutoCommLiveTrace(benchmark::State& state)
{
    DefineUnits();
    qvx_drive::RegisterTransferFactories();
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<adapterrig::AdapterRig>(512, 54, Behaviours());
        rig->channel.SetBaudRate(kBaud);
        rig->Sim().SetPaceBaud(kBaud);
        auto release = [&] {
            qvx_drive::RemoveMotionCache(rig->adapter.get());
            kv_drive::ReleaseTransferManager(rig->adapter.get());
            rig.reset();
        };
        if (!rig->Connect()) {
            state.SkipWithError("the adapter did not connect to the simulated drive");
            release();
            break;
        }
        qvx_drive::AutoCommCommander commander(rig->adapter.get(), &rig->clock);
        IPellix* p = rig->pellix.p;
        PARAMETER_ERRORS error{};
        double current = 0.0;
        LONG peak = 0;
        const bool prepared = commander.Start() && p->SetParameterValueFloat(kPoles, 8.0f, &error) == S_OK &&
                              p->SetParameterValueDouble(kSwitchingFrequency, 20.0, &error) == S_OK &&
                              p->SetParameterValueDouble(kContinuousCurrentLimit, 2.0, &error) == S_OK &&
                              rig->Settle(kRatedPeakCurrent) &&
                              p->GetParameterValueDouble(kContinuousCurrentLimit, &current, &error) == S_OK &&
                              p->GetParameterValueInt(kRatedPeakCurrent, &peak, &error) == S_OK && peak > 0 &&
                              rig->Settle();
        if (!prepared) {
            state.SkipWithError("the drive did not take the auto-commutation configuration");
            release();
            break;
        }
        qvx_motor::SetRotationStep(1.0 / (peak * 0.2) * current);

        qvx_motor::AutoCommWorkerContext context;
        context.pellix = p;
        context.clock = nullptr;  // the steady clock: the drive moves in wall-clock time
        context.rotationStep = qvx_motor::RotationStep();
        context.logFolder = std::filesystem::temp_directory_path() / "bench_autocomm_live_trace";
        qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
        std::chrono::steady_clock::time_point rampStart{};
        std::chrono::steady_clock::time_point rampEnd{};
        context.askAtRest = [&] { rampStart = std::chrono::steady_clock::now(); };
        context.markModified = [&] { rampEnd = std::chrono::steady_clock::now(); };
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double progress = qvx_motor::RunAutoCommutationWorker(context, record);
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        result.runSeconds += std::chrono::duration<double>(end - start).count();
        // The last mark is the one after the put-back.
        result.captureSeconds += std::chrono::duration<double>(rampEnd - rampStart).count();
        result.wordsLost += rig->Drive().Motor()->WordsLost();
        result.generatorWrites += rig->Drive().Motor()->Writes().size();
        result.found = progress == qvx_motor::kAutoCommFinished && record.checkFlags == 0xFFFF &&
                       record.checkFlags2 == 0xFFFF && std::abs(record.countsPerCycle - 4000.0) <= 1.0;
        ++result.runs;
        commander.Restore();
        rig->Settle();
        release();
        qvx_motor::SetRotationStep(0.0);
        state.ResumeTiming();
    }
    if (result.runs > 0) {
        state.counters["run_s"] = result.runSeconds / result.runs;
        state.counters["capture_s"] = result.captureSeconds / result.runs;
        state.counters["words_lost"] = static_cast<double>(result.wordsLost);
        state.counters["motor_found"] = result.found ? 1 : 0;
    }
}

BENCHMARK(BM_AutoCommLiveTrace)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (result.runs > 0)
        std::printf("Live-trace run at %d baud, drive time paced by the wall clock: %.2f s a run, of which the "
                    "capture %.2f s; %llu trace words lost in %d runs; %zu writes reached the motor; the motor was "
                    "%sfound\n",
                    kBaud, result.runSeconds / result.runs, result.captureSeconds / result.runs,
                    static_cast<unsigned long long>(result.wordsLost), result.runs, result.generatorWrites,
                    result.found ? "" : "not ");
    benchmark::Shutdown();
    return 0;
}

// Profile calculation as the move-calculation dialog runs it on every
// accepted edit, on the user-interface thread. Each benchmark runs a grid
// of goals and reports, besides the time, the time per profile as a ratio
// to one frame of the user interface (16 ms): "frame_mean" and
// "frame_worst" (the worst single profile seen; it must stay below 0.1),
// and the most iterations the two S-curve searches took.

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/AccelDecelSolver.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MoveCalculator.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/SCurveSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.016;

struct Limits {
    double V, A, D, J;
};

constexpr Limits kLimits[] = {
    {1000, 10000, 5000, 100000}, {1000, 10000, 10000, 100000}, {50, 400, 900, 3000}, {2000, 3000, 15000, 1e6}};

// Starting states: at rest, moving towards and away from the targets, at
// and below full velocity, and on a ramp (S-curve only).
struct Start {
    double velocity, acceleration;
};
constexpr Start kStarts[] = {{0, 0}, {0.3, 0}, {-0.3, 0}, {1.0, 0}, {0.2, 0.5}};
constexpr double kTargets[] = {0.5, 20, 50, 300, 1000, -40, -700, 5000};

// Times every profile of a grid and keeps, per profile, its fastest run
// over the benchmark's iterations (what the calculation costs, without the
// machine's interruptions); the mean and the worst of those.
class FrameClock {
public:
    void Time(std::size_t profile, const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (profile >= m_best.size())
            m_best.resize(profile + 1, seconds);
        m_best[profile] = std::min(m_best[profile], seconds);
    }
    void Report(benchmark::State& state) const
    {
        double total = 0.0, worst = 0.0;
        for (double seconds : m_best) {
            total += seconds;
            worst = std::max(worst, seconds);
        }
        state.counters["profiles"] = static_cast<double>(m_best.size());
        state.counters["frame_mean"] = m_best.empty() ? 0.0 : total / m_best.size() / kFrameSeconds;
        state.counters["frame_worst"] = worst / kFrameSeconds;
    }

private:
    std::vector<double> m_best;
};

void MoveToGrid(benchmark::State& state, bool scurve)
{
    FrameClock clock;
    int peakIterations = 0, searchTrials = 0;
    for (auto _ : state) {
        std::size_t profile = 0;
        for (const Limits& l : kLimits) {
            for (const Start& s : kStarts) {
                if (!scurve && s.acceleration != 0)
                    continue;
                for (double target : kTargets) {
                    clock.Time(profile++, [&] {
                        std::unique_ptr<qvx_path::PathSolver> solver;
                        if (scurve)
                            solver = std::make_unique<qvx_path::SCurveSolver>(l.V, l.A, l.D, l.J);
                        else
                            solver = std::make_unique<qvx_path::AccelDecelSolver>(l.V, l.A, l.D);
                        qvx_path::KnotList list;
                        list.Push({0, 0, s.velocity * l.V, s.acceleration * std::min(l.A, l.D)});
                        benchmark::DoNotOptimize(solver->MoveTo(list, target));
                        if (auto* curve = dynamic_cast<qvx_path::SCurveSolver*>(solver.get())) {
                            peakIterations = std::max(peakIterations, curve->GetPeakIterations());
                            searchTrials = std::max(searchTrials, curve->GetSearchTrials());
                        }
                    });
                }
            }
        }
    }
    clock.Report(state);
    if (scurve) {
        state.counters["peak_iterations_max"] = peakIterations;
        state.counters["search_trials_max"] = searchTrials;
    }
}

void BM_TrapezoidMoveTo(benchmark::State& state)
{
    MoveToGrid(state, false);
}
BENCHMARK(BM_TrapezoidMoveTo);

void BM_SCurveMoveTo(benchmark::State& state)
{
    MoveToGrid(state, true);
}
BENCHMARK(BM_SCurveMoveTo);

// The four calculators on the examples of their tests, S-curve limits.
void BM_Calculators(benchmark::State& state)
{
    auto dynamics = [](qvx_drive::DynMove& move) {
        move.SetVelocity(1000);
        move.SetAcceleration(10000);
        move.SetDeceleration(5000);
        move.SetJerk(100000);
    };
    qvx_drive::AbsoluteIndex absolute(1);
    dynamics(absolute);
    absolute.SetPosition(300);
    absolute.SetDwell(0.1);
    qvx_drive::RelativeIndex relative(2);
    dynamics(relative);
    relative.SetDistance(-50);
    qvx_drive::RegistrationIndex registration(3);
    dynamics(registration);
    registration.SetSearchDistance(500);
    registration.SetCaptureInput(1);
    registration.SetOffset(100);
    registration.SetWindowStatus(qvx_drive::RegistrationIndex::kWindowEnabled);
    registration.SetWindowEnd(400);
    registration.SetWindowStart(20);
    registration.SetDisplayValue(30);
    qvx_drive::Jog jog(0);
    dynamics(jog);
    jog.SetSpeed(0, 500);
    jog.SetSpeed(1, -200);
    std::vector<std::unique_ptr<kv_ii::MoveCalculator>> calculators;
    for (qvx_drive::Move* move : std::initializer_list<qvx_drive::Move*>{&absolute, &relative, &registration, &jog}) {
        calculators.push_back(kv_ii::CreateMoveCalculator(move, nullptr));
        calculators.back()->Prepare();
    }
    FrameClock clock;
    for (auto _ : state) {
        for (std::size_t i = 0; i < calculators.size(); ++i)
            clock.Time(i, [&] { benchmark::DoNotOptimize(calculators[i]->Calculate()); });
    }
    clock.Report(state);
}
BENCHMARK(BM_Calculators);

}  // namespace

BENCHMARK_MAIN();

// The profile solvers: the worked examples knot by knot, the edge cases,
// properties over a table of limits and goals for both solvers, the
// interpolators and the position search.

#include "app/model/motion/AccelDecelSolver.h"
#include "app/model/motion/PathInterpolator.h"
#include "app/model/motion/SCurveSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace qvx_path;

namespace {

// NaN compares false with everything, so a limit check written as a plain `x <= 0` lets it
// through; these two values feed the inputs that the solvers must refuse.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<PathKnot> Knots(const KnotList& list, std::size_t from = 0)
{
    std::vector<PathKnot> out;
    for (std::size_t i = from; i < list.Size(); ++i)
        out.push_back(list.At(i));
    return out;
}

// A differing size ends only this helper, before got[i] could run past its end; the calling test
// goes on.
void ExpectKnots(const std::vector<PathKnot>& got, const std::vector<PathKnot>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // The tables of wanted knots are rounded to six decimals, an error of at most 5e-7, so
        // 1e-6 admits the rounding and little more.
        EXPECT_NEAR(got[i].time, want[i].time, 1e-6);
        EXPECT_NEAR(got[i].position, want[i].position, 1e-6);
        EXPECT_NEAR(got[i].velocity, want[i].velocity, 1e-6);
        EXPECT_NEAR(got[i].acceleration, want[i].acceleration, 1e-6);
    }
}

TEST(PathSolverTest, WorkedExamples)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PathSolver>()> solver;
        PathKnot start;
        bool moveTo;  // else ChangeVelocity
        double goal;
        // What a knot's acceleration means depends on the solver. For the trapezoid it is the
        // constant value held from that knot to the next, so it jumps. For the S-curve it is the
        // value at the knot itself and changes linearly up to the next knot.
        std::vector<PathKnot> appended;
    };
    // Case 1: from 500 to V 1000 at 10000 takes 0.05 s and covers 37.5. Braking at 5000 takes 0.2
    // s and covers 100, so it starts at 900; the 862.5 between take 0.8625 s, which puts that knot
    // at 0.9125. Case 3: four equal jerk phases of length t cover 2 * J * t^3, so 20 gives t =
    // 0.046416 and a peak acceleration J * t of 4641.6, still below D 5000.
    const Case cases[] = {
        {"trapezoid towards the target below V",
         [] { return std::make_unique<AccelDecelSolver>(1000, 10000, 5000); },
         {0, 0, 500, 0},
         true,
         1000,
         {{0.05, 37.5, 1000, 0}, {0.9125, 900, 1000, -5000}, {1.1125, 1000, 0, 0}}},
        {"S-curve with a cruise",
         [] { return std::make_unique<SCurveSolver>(1000, 10000, 10000, 100000); },
         {0, 0, 0, 0},
         true,
         300,
         {{0.1, 16.666667, 500, 10000},
          {0.2, 100, 1000, 0},
          {0.3, 200, 1000, 0},
          {0.4, 283.333333, 500, -10000},
          {0.5, 300, 0, 0}}},
        {"S-curve below L",
         [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, 100000); },
         {0, 0, 0, 0},
         true,
         20,
         {{0.046416, 1.666667, 107.721735, 4641.588834},
          {0.092832, 10, 215.443469, 0},
          {0.139248, 18.333333, 107.721735, -4641.588834},
          {0.185664, 20, 0, 0}}},
        {"S-curve reaching D only",
         [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, 100000); },
         {0, 0, 0, 0},
         true,
         50,
         {{0.062727, 4.113554, 196.735302, 6272.723529},
          {0.125454, 24.681323, 393.470605, 0},
          {0.175454, 42.271520, 268.470605, -5000},
          {0.204149, 47.916667, 125, -5000},
          {0.254149, 50, 0, 0}}},
        {"S-curve through zero",
         [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, 100000); },
         {0, 0, 1000, 0},
         false,
         -1000,
         {{0.05, 47.916667, 875, -5000},
          {0.225, 124.479167, 0, -5000},
          {0.275, 116.145833, -375, -10000},
          {0.2875, 110.677083, -500, -10000},
          {0.3875, 27.34375, -1000, 0}}},
        {"trapezoid from +v to -v",
         [] { return std::make_unique<AccelDecelSolver>(1000, 10000, 5000); },
         {0, 0, 500, 0},
         false,
         -500,
         {{0.1, 25, 0, -10000}, {0.15, 12.5, -500, 0}}},
    };
    // In the case with goal 50, speeding up peaks at 6272.7, but slowing is held to D 5000 and so
    // gets a constant phase of 393.47 / 5000 - 0.05 = 0.0287 s. The two reversals have a knot at
    // velocity 0 because the limit changes there: D while the speed falls, A once it grows the
    // other way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathSolver> solver = c.solver();
        KnotList list;
        list.Push(c.start);
        ASSERT_TRUE(c.moveTo ? solver->MoveTo(list, c.goal) : solver->ChangeVelocity(list, c.goal));
        // Index 0 is left out: it is the start knot, not an appended one, and the solver may
        // rewrite its acceleration.
        ExpectKnots(Knots(list, 1), c.appended);
        // The start's own acceleration covers the interval up to the first appended knot, so
        // MoveTo has to replace the pushed 0 with 10000. Only the first case meets this condition.
        if (c.moveTo && c.start.velocity != 0) {
            EXPECT_EQ(list.Front().acceleration, 10000) << "the ramp that led here continues";
        }
    }
}

TEST(PathSolverTest, EdgeCases)
{
    AccelDecelSolver trapezoid(1000, 10000, 5000);
    SCurveSolver scurve(1000, 10000, 5000, 100000);

    // A move of 0 from rest appends nothing and succeeds.
    KnotList list;
    list.Push({0, 5, 0, 0});
    EXPECT_TRUE(trapezoid.MoveTo(list, 5));
    EXPECT_EQ(list.Size(), 1u);

    // An S-curve velocity goal above V fails; V 0 means no limit.
    EXPECT_FALSE(scurve.ChangeVelocity(list, 1500));
    EXPECT_EQ(list.Size(), 1u);
    SCurveSolver unlimited(0, 10000, 5000, 100000);
    EXPECT_TRUE(unlimited.ChangeVelocity(list, 1500));
    EXPECT_NEAR(list.Back().velocity, 1500, 1e-9);
    EXPECT_FALSE(unlimited.MoveTo(list, 100)) << "a move needs a velocity limit";

    // A plain stop that ends on the target is the move, snapped to it.
    KnotList stopping;
    stopping.Push({0, 0, 1000, 0});
    KnotList probe;
    probe.Push({0, 0, 1000, 0});
    // The probe measures where a plain stop ends: 1000 / 5000 + 0.05 = 0.25 s at a mean velocity
    // of 500, so about 125.
    ASSERT_TRUE(scurve.ChangeVelocity(probe, 0));
    const double stop = probe.Back().position;
    ASSERT_TRUE(scurve.MoveTo(stopping, stop + 1e-12));
    // The comparison is exact. Doubles near 125 lie much closer together than 1e-12, so an end
    // left at the computed stop would fail here. The equal size shows that no correcting phase was
    // added.
    EXPECT_EQ(stopping.Back().position, stop + 1e-12);
    EXPECT_EQ(stopping.Size(), probe.Size());

    // A start far beyond the limits (the acceleration alone carries the axis
    // past the target and beyond V) has no profile the searches can
    // bracket: refused, the list as it was.
    KnotList beyond;
    // Bringing 20000 down to 0 at jerk 100000 takes 0.2 s and adds 2000 to the velocity: 2040
    // against V 1000, with the axis about 275 along when the target is 0.5.
    beyond.Push({0, 0, 40, 20000});
    EXPECT_FALSE(scurve.MoveTo(beyond, 0.5));
    ASSERT_EQ(beyond.Size(), 1u);
    EXPECT_EQ(beyond.Back().acceleration, 20000);

    // An empty list fails every operation.
    KnotList empty;
    // The casts give both pointers one type; a braced list of two different pointer types would
    // not compile here.
    for (PathSolver* solver : {static_cast<PathSolver*>(&trapezoid), static_cast<PathSolver*>(&scurve)}) {
        EXPECT_FALSE(solver->MoveTo(empty, 10));
        EXPECT_FALSE(solver->ChangeVelocity(empty, 10));
        EXPECT_TRUE(empty.IsEmpty());
    }
}

TEST(PathSolverTest, WhatCannotBeSolvedFailsAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PathSolver>()> solver;
        double goal;
    };
    const Case cases[] = {
        {"trapezoid NaN target", [] { return std::make_unique<AccelDecelSolver>(1000, 10000, 5000); }, kNan},
        {"trapezoid infinite target", [] { return std::make_unique<AccelDecelSolver>(1000, 10000, 5000); }, kInf},
        {"trapezoid NaN limit", [] { return std::make_unique<AccelDecelSolver>(kNan, 10000, 5000); }, 10},
        {"trapezoid no deceleration", [] { return std::make_unique<AccelDecelSolver>(1000, 10000, 0); }, 10},
        {"S-curve NaN target", [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, 1e5); }, kNan},
        {"S-curve infinite jerk", [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, kInf); }, 10},
        {"S-curve NaN acceleration", [] { return std::make_unique<SCurveSolver>(1000, kNan, 5000, 1e5); }, 50},
        {"S-curve infinite velocity", [] { return std::make_unique<SCurveSolver>(kInf, 10000, 5000, 1e5); }, 50},
        {"S-curve negative jerk", [] { return std::make_unique<SCurveSolver>(1000, 10000, 5000, -1e5); }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second start has no zero fields, so a start knot that was overwritten with zeros
        // shows up, which the first start would hide.
        for (PathKnot start : {PathKnot{0, 0, 0, 0}, PathKnot{0.5, 3, 200, 1000}}) {
            std::unique_ptr<PathSolver> solver = c.solver();
            KnotList list;
            list.Push(start);
            EXPECT_FALSE(solver->MoveTo(list, c.goal));
            // With a finite goal it is the limits that are invalid, so velocity 0 is asked for.
            // From the start at rest that is no change at all, yet it must fail: the limits have
            // to be checked before any shortcut for having nothing to do.
            EXPECT_FALSE(solver->ChangeVelocity(list, std::isfinite(c.goal) ? 0.0 : c.goal));
            ASSERT_EQ(list.Size(), 1u);
            EXPECT_EQ(list.Back().acceleration, start.acceleration);
            EXPECT_EQ(list.Back().velocity, start.velocity);
        }
    }
    // A start that is not finite is refused as well.
    SCurveSolver scurve(1000, 10000, 5000, 1e5);
    KnotList list;
    list.Push({0, kNan, 0, 0});
    EXPECT_FALSE(scurve.MoveTo(list, 10));
    EXPECT_EQ(list.Size(), 1u);
}

struct Limits {
    double V, A, D, J;
};

// J is dropped for the trapezoid, so one table of limits serves both solvers.
std::unique_ptr<PathSolver> Solver(const Limits& l, bool scurve)
{
    if (scurve)
        return std::make_unique<SCurveSolver>(l.V, l.A, l.D, l.J);
    return std::make_unique<AccelDecelSolver>(l.V, l.A, l.D);
}

// The state of an S-curve or trapezoid list at a time, from the knots.
PathSample StateAt(const KnotList& list, double t, bool scurve)
{
    // The conversions give both branches one type, as the two interpolator pointers have none in
    // common. The period of 1.0 does not affect the state read: the first Next after Seek(t) gives
    // the state at t, and no further sample is taken.
    std::unique_ptr<PathInterpolator> interpolator =
        scurve ? std::unique_ptr<PathInterpolator>(std::make_unique<SCurveInterpolator>(list, 1.0))
               : std::unique_ptr<PathInterpolator>(std::make_unique<AccelDecelInterpolator>(list, 1.0));
    interpolator->Seek(t);
    PathSample sample;
    interpolator->Next(sample);
    return sample;
}

TEST(PathSolverTest, ProfilesEndAtRestOnTheTargetWithinTheLimits)
{
    const Limits limits[] = {
        {1000, 10000, 5000, 100000}, {1000, 10000, 10000, 100000}, {50, 400, 900, 3000}, {2000, 3000, 15000, 1e6}};
    // The last four only for the S-curve, whose knots may carry an
    // acceleration (the last one beyond the deceleration while slowing).
    const PathKnot starts[] = {{0, 0, 0, 0},     {0, 0, 300, 0},    {0, 0, -300, 0},   {0, 0, 40, 0},
                               {0.2, 10, 25, 0}, {0, 0, 1000, 0},   {0, 0, 50, 0},     {0, 0, 200, 300},
                               {0, 5, 30, -350}, {0, 0, -20, 2000}, {0, 0, 600, -8000}};
    const double targets[] = {0.5, 20, 50, 300, 1000, -40, -700, 5000};
    int moves = 0;
    for (bool scurve : {false, true}) {
        for (const Limits& l : limits) {
            for (PathKnot start : starts) {
                // Skips starts that the limits rule out: with V 50 a start at 300 is dropped,
                // while one at exactly 50 stays. The trapezoid gets only the starts without an
                // acceleration.
                if (std::abs(start.velocity) > l.V || std::abs(start.acceleration) > std::max(l.A, l.D) ||
                    (!scurve && start.acceleration != 0))
                    continue;
                for (double target : targets) {
                    SCOPED_TRACE(testing::Message()
                                 << (scurve ? "S-curve" : "trapezoid") << " V" << l.V << " A" << l.A << " D" << l.D
                                 << " from " << start.position << "@" << start.velocity << " to " << target);
                    std::unique_ptr<PathSolver> solver = Solver(l, scurve);
                    KnotList list;
                    list.Push(start);
                    ASSERT_TRUE(solver->MoveTo(list, target));
                    ++moves;
                    const PathKnot& end = list.Back();
                    EXPECT_NEAR(end.position, target, 1e-6 * std::max(1.0, std::abs(target)));
                    EXPECT_NEAR(end.velocity, 0.0, 1e-6 * l.V);
                    // Exact, unlike the two checks above: the last acceleration has to be set to
                    // 0, not left as the residue of a calculation.
                    EXPECT_EQ(end.acceleration, 0.0);
                    const double slack = 1e-6;
                    // A and D share one bound because the sign does not tell them apart: -A while
                    // speeding up backwards is as valid as -D while slowing down forwards.
                    const double accelerationBound = std::max({l.A, l.D, std::abs(start.acceleration)});
                    for (std::size_t i = 0; i < list.Size(); ++i) {
                        const PathKnot& k = list.At(i);
                        EXPECT_LE(std::abs(k.velocity), l.V * (1 + slack)) << "knot " << i;
                        EXPECT_LE(std::abs(k.acceleration), accelerationBound * (1 + slack)) << "knot " << i;
                        if (i > 0) {
                            EXPECT_GE(k.time, list.At(i - 1).time) << "knot " << i;
                        }
                    }
                    // The interpolated profile is continuous and passes every knot.
                    for (std::size_t i = 1; i < list.Size(); ++i) {
                        const PathKnot& k = list.At(i);
                        const PathSample at = StateAt(list, k.time, scurve);
                        EXPECT_NEAR(at.position, k.position, 1e-6 * std::max(1.0, std::abs(k.position)))
                            << "knot " << i;
                        EXPECT_NEAR(at.velocity, k.velocity, 1e-6 * l.V) << "knot " << i;
                    }
                }
            }
        }
    }
    // The tables give 504 moves: 25 trapezoid and 38 S-curve pairs of limits and start, times 8
    // targets. The floor catches a filter that skips too much.
    EXPECT_GT(moves, 300);
}

TEST(PathSolverTest, ChangeVelocityEndsAtTheVelocityWithoutAcceleration)
{
    const Limits l{1000, 10000, 5000, 100000};
    // The last two starts carry an acceleration that must first be taken away. From 200 with 8000
    // this needs at least 0.08 s at jerk 100000 and adds 320, so the velocity reaches 520 and a
    // goal of 250 can only be met on the way back down.
    const PathKnot starts[] = {{0, 0, 0, 0}, {0, 0, 600, 0}, {0, 0, -900, 0}, {0, 0, 200, 8000}, {0, 0, 800, -4000}};
    for (bool scurve : {false, true}) {
        for (PathKnot start : starts) {
            if (!scurve && start.acceleration != 0)
                continue;
            for (double goal : {0.0, 1000.0, -1000.0, 250.0, -30.0}) {
                SCOPED_TRACE(testing::Message()
                             << scurve << " " << start.velocity << "/" << start.acceleration << " -> " << goal);
                std::unique_ptr<PathSolver> solver = Solver(l, scurve);
                KnotList list;
                list.Push(start);
                ASSERT_TRUE(solver->ChangeVelocity(list, goal));
                EXPECT_NEAR(list.Back().velocity, goal, 1e-6);
                EXPECT_EQ(list.Back().acceleration, 0.0);
                for (std::size_t i = 1; i < list.Size(); ++i) {
                    EXPECT_GE(list.At(i).time, list.At(i - 1).time);
                    const PathSample at = StateAt(list, list.At(i).time, scurve);
                    EXPECT_NEAR(at.position, list.At(i).position, 1e-6);
                    EXPECT_NEAR(at.velocity, list.At(i).velocity, 1e-6);
                }
            }
        }
    }
}

TEST(PathSolverTest, InterpolatorsSampleAtTheirPeriod)
{
    AccelDecelSolver solver(1000, 10000, 5000);
    KnotList list;
    list.Push({0, 0, 0, 0});
    ASSERT_TRUE(solver.MoveTo(list, 100));
    std::unique_ptr<PathInterpolator> interpolator = solver.CreateInterpolator(list, 0.01);
    PathSample sample;
    double previous = -1;
    int taken = 0;
    // Next goes on returning true after the last knot, so the count has to end the loop. It is
    // tested after Next, so `sample` is left holding the 101st sample, near 1 s, while the profile
    // is over after about 0.245 s.
    while (interpolator->Next(sample) && taken < 100) {
        EXPECT_EQ(sample.counter, ++taken);
        // The interpolator puts its period in this field, not a point in the profile;
        // FindPositionSample puts the profile time there.
        EXPECT_EQ(sample.time, 0.01);
        EXPECT_GE(sample.position, previous);
        previous = sample.position;
    }
    EXPECT_EQ(taken, 100) << "the sampling goes on after the end";
    EXPECT_NEAR(sample.position, 100, 1e-9);
    EXPECT_EQ(sample.velocity, 0.0);

    KnotList empty;
    SCurveInterpolator none(empty, 0.01);
    EXPECT_FALSE(none.Next(sample));
    // Before the first knot: its position at rest.
    KnotList later;
    later.Push({1.0, 7, 0, 0});
    later.Push({2.0, 9, 2, 0});
    SCurveInterpolator before(later, 0.5);
    before.Seek(0.0);
    ASSERT_TRUE(before.Next(sample));
    EXPECT_EQ(sample.position, 7);
    EXPECT_EQ(sample.velocity, 0);
}

TEST(PathSolverTest, FindPositionSampleFillsTheWholeSample)
{
    // The constant deceleration interval of the Part's example.
    KnotList constant;
    // From 10 at velocity 100, reaching 14 means 4 = 100t - 500t^2, so t = 0.1 - sqrt(2000) / 1000
    // = 0.055279. The other root, about 0.1447, lies after the interval's end at 0.1. The velocity
    // there is sqrt(2000) = 44.72.
    constant.Push({1.0, 10, 100, -1000});
    constant.Push({1.1, 15, 0, -1000});
    PathSample sample;
    ASSERT_TRUE(FindPositionSample(constant, 14, sample, ProfileKind::kSCurve));
    EXPECT_NEAR(sample.time - 1.0, 0.1 - std::sqrt(2000.0) / 1000, 1e-12);
    EXPECT_NEAR(sample.time - 1.0, 0.055279, 1e-6);
    EXPECT_NEAR(sample.velocity, 44.72136, 1e-5);
    EXPECT_EQ(sample.acceleration, -1000);

    // Too few knots, or no pair around the position.
    KnotList one;
    one.Push({0, 0, 0, 0});
    EXPECT_FALSE(FindPositionSample(one, 0, sample, ProfileKind::kTrapezoid));
    EXPECT_FALSE(FindPositionSample(constant, 20, sample, ProfileKind::kSCurve));

    // On solved profiles of both kinds, rising and falling, the sample lies
    // on the interpolated profile at its time.
    for (bool scurve : {false, true}) {
        for (double target : {300.0, 50.0, -300.0}) {
            std::unique_ptr<PathSolver> solver = Solver({1000, 10000, 5000, 100000}, scurve);
            KnotList list;
            list.Push({0, 0, 0, 0});
            ASSERT_TRUE(solver->MoveTo(list, target));
            // For target 300 these seek positions from 0.3 to 299.7, so they come close to both
            // ends, where the velocity nears 0; with -300 the positions fall instead.
            for (double fraction : {0.001, 0.01, 0.2, 0.5, 0.77, 0.95, 0.999}) {
                SCOPED_TRACE(testing::Message() << scurve << " " << target << " " << fraction);
                PathSample found;
                found.time = found.velocity = found.acceleration = -12345;  // stale values must go
                ASSERT_TRUE(FindPositionSample(list, target * fraction, found, solver->GetProfileKind()));
                // A round trip: the time found for a position goes into the interpolator, which
                // must give that position back.
                const PathSample at = StateAt(list, found.time, scurve);
                EXPECT_NEAR(at.position, target * fraction, 1e-6);
                EXPECT_NEAR(found.velocity, at.velocity, 1e-6);
                if (scurve)
                    EXPECT_NEAR(found.acceleration, at.acceleration, 1e-3);
                else
                    EXPECT_NE(found.acceleration, -12345);
            }
        }
    }
}

TEST(PathSolverTest, KnotListsOwnTheirKnotsAndSpareABorrowedOne)
{
    KnotList list;
    list.Push({0, 1, 0, 0});
    {
        // The temporary list starts with the last knot of `list` without owning it, so its
        // destructor must leave that knot alone.
        KnotList temp(&list.Back());
        temp.Push({1, 2, 0, 0});
        temp.Push({2, 3, 0, 0});
        // Drops the two pushed knots but keeps the first, borrowed one.
        temp.Clear(true);
        EXPECT_EQ(temp.Size(), 1u);
        temp.Push({3, 4, 0, 0});
        // Only the knots after the first move over, since the borrowed one is already in `list`
        // and would otherwise appear there twice.
        temp.MoveAfterFirstInto(list);
        EXPECT_EQ(temp.Size(), 1u);
    }
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Back().position, 4);
    EXPECT_EQ(list.Front().position, 1) << "the borrowed knot outlived the temporary list";
    list.Erase(0);
    EXPECT_EQ(list.Front().position, 4);
}

}  // namespace

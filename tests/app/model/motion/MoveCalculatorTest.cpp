// The move calculators: which calculator and which solver a move gets, the
// profiles and markers of each calculator as tables, invalid moves, and the
// unit conversions through the application's units.

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/AbsoluteIndexCalculator.h"
#include "app/model/motion/AccelDecelSolver.h"
#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/JogCalculator.h"
#include "app/model/motion/PathInterpolator.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RegistrationIndexCalculator.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RelativeIndexCalculator.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/SCurveSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

using namespace kv_ii;
using namespace qvx_drive;
using qvx_path::KnotList;
using qvx_path::PathKnot;

namespace {

// Gives a move round numbers to reckon with. Reaching 1000 at 10000 takes 0.1 and a distance of
// 50; stopping at 5000 takes 0.2 and a distance of 100. Jerk is set only when it is not 0, because
// SetJerk refuses 0 and the unset value already means no jerk.
template <class T>
T& WithDynamics(T& move, double jerk = 0.0)
{
    move.SetVelocity(1000);
    move.SetAcceleration(10000);
    move.SetDeceleration(5000);
    if (jerk != 0.0)
        move.SetJerk(jerk);
    return move;
}

TEST(MoveCalculatorTest, EachMoveGetsItsCalculator)
{
    AbsoluteIndex absolute(1);
    RelativeIndex relative(2);
    RotaryIndex rotary(3);
    RegistrationIndex registration(4);
    Jog jog(0);
    struct Case {
        Move* move;
        // Null means that no calculator is expected, as for the rotary index and for a null move.
        const std::type_info* made;
        int form;
    };
    const Case cases[] = {{&absolute, &typeid(AbsoluteIndexCalculator), 666},
                          {&relative, &typeid(RelativeIndexCalculator), 0},
                          {&registration, &typeid(RegistrationIndexCalculator), 136},
                          {&jog, &typeid(JogCalculator), 135},
                          {&rotary, nullptr, 0},
                          {nullptr, nullptr, 0}};
    for (const Case& c : cases) {
        // Null units are allowed; the calculator then works without conversion.
        std::unique_ptr<MoveCalculator> calculator = CreateMoveCalculator(c.move, nullptr);
        if (!c.made) {
            EXPECT_EQ(calculator, nullptr);
            continue;
        }
        ASSERT_NE(calculator, nullptr);
        // typeid on the dereferenced pointer gives the class really made, not the MoveCalculator
        // base.
        EXPECT_EQ(typeid(*calculator), *c.made);
        EXPECT_EQ(calculator->GetMove(), c.move);
        EXPECT_EQ(calculator->GetConditionFormId(), c.form);
    }
    // A calculator keeps its move when offered one of another kind.
    AbsoluteIndexCalculator calculator(nullptr);
    EXPECT_TRUE(calculator.SetMove(&absolute));
    // SetMove reports the refusal by its result, so a caller that ignores it goes on calculating
    // the earlier move.
    EXPECT_FALSE(calculator.SetMove(&relative));
    EXPECT_EQ(calculator.GetMove(), &absolute);
}

TEST(MoveCalculatorTest, SolverChoiceByJerk)
{
    struct Case {
        double V, A, D, J;
        bool scurve;
    };
    // J*V/(A+D)^2: 0, exactly 1000, just above, far below.
    const Case cases[] = {{1000, 40, 60, 0, false},
                          {1000, 40, 60, 10000, true},
                          {1000, 40, 60, 10001, false},
                          {1000, 10000, 5000, 100000, true}};
    // For the first three cases (A+D)^2 is 100 * 100 = 10000. A J of 10000 gives 10000000 / 10000
    // = 1000, still an S-curve, so the limit itself is included; 10001 gives 1000.1 and falls
    // back. The last case gives 100000000 / 225000000, about 0.44. A J of 0 gives a ratio of 0 yet
    // no S-curve, so it has to be handled apart from the limit.
    for (const Case& c : cases) {
        std::unique_ptr<qvx_path::PathSolver> solver = CreateProfileSolver(c.V, c.A, c.D, c.J);
        EXPECT_EQ(solver->GetProfileKind() == qvx_path::ProfileKind::kSCurve, c.scurve) << c.J;
        // The kind the solver reports and the class it is made of must agree, since callers may go
        // by either.
        EXPECT_EQ(dynamic_cast<qvx_path::SCurveSolver*>(solver.get()) != nullptr, c.scurve);
    }
}

TEST(MoveCalculatorTest, InvalidMovesGiveNoProfiles)
{
    AbsoluteIndex absolute(1);
    RelativeIndex relative(2);  // distance 0
    // With its dynamics set, the distance of 0 is the only thing wrong with this move. The
    // absolute index, the registration index and the jog fail for want of speeds and ramps.
    WithDynamics(relative);
    RegistrationIndex registration(4);
    Jog jog(0);
    // The list type is spelled out because pointers to four different classes in plain braces give
    // no common type to deduce.
    for (Move* move : std::initializer_list<Move*>{&absolute, &relative, &registration, &jog}) {
        std::unique_ptr<MoveCalculator> calculator = CreateMoveCalculator(move, nullptr);
        ASSERT_NE(calculator, nullptr);
        SCOPED_TRACE(typeid(*calculator).name());
        EXPECT_FALSE(calculator->Prepare());
        EXPECT_FALSE(calculator->Calculate());
        // After a failed calculation the profiles can still be fetched; they are empty, not null.
        for (int i = 0; i < calculator->GetProfileCount(); ++i)
            EXPECT_TRUE(calculator->GetProfile(i)->IsEmpty()) << i;
    }
}

TEST(MoveCalculatorTest, IndexProfilesEndWithTheDwell)
{
    // A jerk of 0 takes the trapezoidal solver. 100000 gives a ratio of about 0.44 with these
    // dynamics and takes the S-curve, so both must treat the dwell alike.
    for (double jerk : {0.0, 100000.0}) {
        SCOPED_TRACE(jerk);
        // A target equal to the start: the start knot and the dwell knot.
        AbsoluteIndex still(1);
        WithDynamics(still, jerk);
        // The display value is where an absolute index starts and the position is where it ends.
        // With both at 5 there is no motion, and only the dwell of 0.5 gives the profile any
        // length.
        still.SetDisplayValue(5);
        still.SetPosition(5);
        still.SetDwell(0.5);
        AbsoluteIndexCalculator absolute(nullptr);
        absolute.SetMove(&still);
        EXPECT_TRUE(absolute.Prepare());
        ASSERT_TRUE(absolute.Calculate());
        const KnotList& knots = *absolute.GetProfile(0);
        ASSERT_EQ(knots.Size(), 2u);
        EXPECT_EQ(knots.At(0).position, 5);
        EXPECT_EQ(knots.At(1).position, 5);
        EXPECT_EQ(knots.At(1).time, 0.5);
        EXPECT_EQ(absolute.GetProfileName(0), "Motion");
        // An index past the last profile gives an empty name and a null profile, unlike a failed
        // calculation, which gives an empty one.
        EXPECT_EQ(absolute.GetProfileName(1), "");
        EXPECT_EQ(absolute.GetProfile(1), nullptr);

        RelativeIndex step(2);
        WithDynamics(step, jerk);
        step.SetDistance(-300);
        step.SetDwell(0.25);
        RelativeIndexCalculator relative(nullptr);
        relative.SetMove(&step);
        // Calculate is called without Prepare here, which a relative index allows.
        ASSERT_TRUE(relative.Calculate());
        const KnotList& moved = *relative.GetProfile(0);
        // The start, at least one knot of motion and the dwell knot. The exact number depends on
        // the solver, so only the minimum is checked.
        ASSERT_GE(moved.Size(), 3u);
        EXPECT_EQ(moved.Front().position, 0);
        EXPECT_NEAR(moved.Back().position, -300, 1e-9);
        // The dwell adds one last knot at the same position, so the last two knots lie 0.25 apart
        // in time.
        EXPECT_NEAR(moved.Back().time - moved.At(moved.Size() - 2).time, 0.25, 1e-12);
        EXPECT_EQ(relative.GetMarkerSetCount(), 0);
        EXPECT_EQ(relative.GetMarkerSetStyle(0), -1);
    }
}

// Makes an index that searches 500 and accepts captures between 20 and 400. The search distance
// and the window status are set ahead of the window's ends, because the setters judge the ends
// against them.
std::unique_ptr<RegistrationIndex> Registration(double jerk, double captureDistance)
{
    auto made = std::make_unique<RegistrationIndex>(4);
    RegistrationIndex& index = *made;
    WithDynamics(index, jerk);
    index.SetSearchDistance(500);
    index.SetCaptureInput(1);
    index.SetOffset(100);
    index.SetWindowStatus(RegistrationIndex::kWindowEnabled);
    index.SetWindowEnd(400);
    index.SetWindowStart(20);
    // The display value serves as the distance at which the capture is taken to happen; 0 means
    // none was given.
    index.SetDisplayValue(captureDistance);
    return made;
}

// The state of a profile at a time.
qvx_path::PathSample StateAt(const KnotList& list, double t, bool scurve)
{
    std::unique_ptr<qvx_path::PathInterpolator> interpolator;
    if (scurve)
        interpolator = std::make_unique<qvx_path::SCurveInterpolator>(list, 1.0);
    else
        interpolator = std::make_unique<qvx_path::AccelDecelInterpolator>(list, 1.0);
    // Seek places the interpolator and Next then delivers the state there, so the order matters;
    // only that first sample is used.
    interpolator->Seek(t);
    qvx_path::PathSample sample;
    interpolator->Next(sample);
    return sample;
}

TEST(MoveCalculatorTest, RegistrationCapturesInsideTheWindow)
{
    struct Case {
        const char* name;
        double capture;
        bool prepared;
        // How many markers each set holds: one for the capture, two for the ends of the window.
        std::size_t captures, window;
        bool postCapture;
    };
    // A capture outside the window is still marked, and so is the window, but it makes Prepare
    // fail and brings no second profile. With no capture distance there are no markers at all. The
    // case at 30 lies on the ramp, which without jerk is 50 long, so the speed there is about 775
    // and not yet 1000; the second profile must start from that lower speed.
    const Case cases[] = {
        {"no capture distance", 0, false, 0, 0, false},
        {"inside the window", 250, true, 1, 2, true},
        {"on the acceleration ramp, inside", 30, true, 1, 2, true},
        {"after the window", 450, false, 1, 2, false},
        {"before the window", 10, false, 1, 2, false},
    };
    for (double jerk : {0.0, 100000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " J " << jerk);
            // The calculator only points at the index, so the owner is declared first and outlives
            // it.
            std::unique_ptr<RegistrationIndex> index = Registration(jerk, c.capture);
            RegistrationIndexCalculator calculator(nullptr);
            ASSERT_TRUE(calculator.SetMove(index.get()));
            EXPECT_EQ(calculator.Prepare(), c.prepared);
            // Calculate succeeds even where Prepare has failed, because the seeking profile does
            // not depend on the capture.
            EXPECT_TRUE(calculator.Calculate());
            EXPECT_EQ(calculator.GetMarkerSet(0)->size(), c.captures);
            EXPECT_EQ(calculator.GetMarkerSet(1)->size(), c.window);
            EXPECT_EQ(calculator.GetProfileCount(), c.postCapture ? 2 : 1);
            // The second profile can be fetched even when the count is 1, and is then empty.
            EXPECT_EQ(calculator.GetProfile(1)->IsEmpty(), !c.postCapture);
            const KnotList& seeking = *calculator.GetProfile(0);
            // Seeking covers the whole search distance of 500, whether or not a capture falls
            // inside it.
            EXPECT_NEAR(seeking.Back().position, 500, 1e-9);
            if (!c.postCapture)
                continue;
            // The post-capture profile starts at the capture's state on the
            // seeking profile and ends at rest the offset further on.
            const qvx_path::PathSample capture = calculator.GetMarkerSet(0)->front();
            const qvx_path::PathSample on = StateAt(seeking, capture.time, jerk != 0.0);
            EXPECT_NEAR(on.position, c.capture, 1e-6);
            EXPECT_NEAR(on.velocity, capture.velocity, 1e-6);
            const KnotList& post = *calculator.GetProfile(1);
            // Time and velocity are compared exactly, since the profile takes them over from the
            // marker; values found by interpolation or by the solver get a tolerance.
            EXPECT_EQ(post.Front().time, capture.time);
            EXPECT_EQ(post.Front().position, c.capture);
            EXPECT_EQ(post.Front().velocity, capture.velocity);
            // At 250 without jerk the index runs at 1000 and needs 1000 * 1000 / (2 * 5000) = 100
            // to stop, exactly the offset, so it has to brake from the moment of capture.
            EXPECT_NEAR(post.Back().position, c.capture + 100, 1e-6);
            EXPECT_NEAR(post.Back().velocity, 0, 1e-6);
        }
    }
    // Names and styles are fixed per calculator and need no move.
    RegistrationIndexCalculator names(nullptr);
    EXPECT_EQ(names.GetProfileName(0), "Seeking");
    EXPECT_EQ(names.GetProfileName(1), "Post Capture");
    EXPECT_EQ(names.GetMarkerSetName(0), "Captures");
    EXPECT_EQ(names.GetMarkerSetName(1), "Window");
    EXPECT_EQ(names.GetMarkerSetName(2), "");
    EXPECT_EQ(names.GetMarkerSetStyle(0), 16);
    EXPECT_EQ(names.GetMarkerSetStyle(1), 17);
    EXPECT_EQ(names.GetMarkerSetStyle(2), -1);
}

TEST(MoveCalculatorTest, JogProfilesPerCountedSpeed)
{
    for (double jerk : {0.0, 100000.0}) {
        SCOPED_TRACE(jerk);
        Jog jog(0);
        jog.SetAcceleration(10000);
        jog.SetDeceleration(5000);
        if (jerk != 0.0)
            jog.SetJerk(jerk);
        jog.SetSpeed(0, 500);
        // A new jog counts two speeds. The second is 0, which keeps its place in the count but
        // gives an empty profile.
        jog.SetSpeed(1, 0);
        JogCalculator calculator(nullptr);
        ASSERT_TRUE(calculator.SetMove(&jog));

        // A plot time of 0 gets three times the ramps of the highest speed.
        ASSERT_TRUE(calculator.Prepare());
        // Prepare writes the plot time into the jog itself: 3 * 500 * 0.0003 = 0.45.
        EXPECT_DOUBLE_EQ(jog.GetExtraValue(), 3 * 500 * (1.0 / 10000 + 1.0 / 5000));
        ASSERT_TRUE(calculator.Calculate());
        EXPECT_EQ(calculator.GetProfileCount(), 2);
        EXPECT_FALSE(calculator.GetProfile(0)->IsEmpty());
        EXPECT_TRUE(calculator.GetProfile(1)->IsEmpty());
        EXPECT_EQ(calculator.GetProfileName(0), "Jog 0");
        EXPECT_EQ(calculator.GetProfileName(1), "Jog 1");
        EXPECT_EQ(calculator.GetProfileName(2), "");
        EXPECT_EQ(calculator.GetProfile(2), nullptr);
        // Long enough to cruise: up to the speed, cruise, stop at the plot time.
        const KnotList& cruising = *calculator.GetProfile(0);
        // Without jerk the ramps take 0.05 and 0.1, which leaves 0.3 of the 0.45 for the cruise.
        EXPECT_NEAR(cruising.Back().time, jog.GetExtraValue(), 1e-9);
        EXPECT_NEAR(cruising.Back().velocity, 0, 1e-9);
        double top = 0;
        for (std::size_t i = 0; i < cruising.Size(); ++i)
            top = std::max(top, cruising.At(i).velocity);
        EXPECT_NEAR(top, 500, 1e-9);
        // The speeds are solved without passing through the jog's own velocity field, which stays
        // at 0.
        EXPECT_EQ(jog.GetVelocity(), 0.0) << "the jog itself is not changed";

        // Shorter than its ramps: only up and back.
        jog.SetExtraValue(0.01);
        jog.SetSpeed(1, -200);
        // Prepare is not called again, so the calculation uses the 0.01 just set. The negative
        // second speed now gives a profile as well.
        ASSERT_TRUE(calculator.Calculate());
        const KnotList& ramps = *calculator.GetProfile(0);
        EXPECT_GT(ramps.Back().time, 0.01) << "the ramps take what they take";
        bool cruise = false;
        // A cruise would show as two neighbouring knots both at 500. A single knot at 500 is the
        // peak between the ramps.
        for (std::size_t i = 1; i < ramps.Size(); ++i)
            cruise = cruise || (ramps.At(i - 1).velocity == 500 && ramps.At(i).velocity == 500);
        EXPECT_FALSE(cruise);
        // Only the trapezoidal ramps have this simple sum, 0.05 + 0.1 = 0.15; jerk makes them
        // longer.
        if (jerk == 0.0) {
            EXPECT_NEAR(ramps.Back().time, 500.0 / 10000 + 500.0 / 5000, 1e-12);
        }
        const KnotList& backwards = *calculator.GetProfile(1);
        ASSERT_FALSE(backwards.IsEmpty());
        EXPECT_LT(backwards.Back().position, 0);
    }
}

// Units that double positions, add 1 on the way to drive positions and
// multiply rates by 10.
class FixedUnits : public ICalculatorUnits {
public:
    // The factor and the offset do not commute, so the result shows the order in which the
    // calculator applies the conversions.
    double ConvertPosition(double value, bool toUser) override { return toUser ? value * 2 : value / 2; }
    double ToDrivePosition(double value) override { return value + 1; }
    double PositionRateToVelocity(double value) override { return value * 10; }
};

TEST(MoveCalculatorTest, ValuesInUserUnits)
{
    FixedUnits units;
    AbsoluteIndexCalculator calculator(&units);
    EXPECT_EQ(calculator.ToUserPosition(3, true), 6);
    EXPECT_EQ(calculator.ToUserPosition(6, false), 3);
    // The position 3 becomes 6 in user units, 7 on the way to the drive and 70 as a velocity.
    // Adding before doubling would give 80.
    EXPECT_EQ(calculator.ToUserVelocity(3), (3 * 2 + 1) * 10);
    AbsoluteIndexCalculator plain(nullptr);
    // Without units the value passes through unchanged.
    EXPECT_EQ(plain.ToUserVelocity(3), 3);
}

}  // namespace

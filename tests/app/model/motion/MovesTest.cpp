// The move classes: the factory, refusing setters, the registration window,
// Equals per class on its fields, Assign across kinds and types, IsValid.

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>

using namespace qvx_drive;

namespace {

// Speed and ramps that make the dynamics complete.
template <class T>
T& Dynamic(T& move)
{
    // All three are needed: a move that lacks only its deceleration is already invalid. Jerk is
    // left out because a move is complete without it.
    move.SetVelocity(10.0);
    move.SetAcceleration(100.0);
    move.SetDeceleration(200.0);
    return move;
}

// The cast is unchecked, so the caller must know the class; the tables pair each change with a
// maker of the matching type.
template <class T>
T& As(Move& move)
{
    return static_cast<T&>(move);
}

TEST(MovesTest, CreateIndexMoveMakesTheFourTypesAndNothingElse)
{
    struct Case {
        uint32_t kind, type;
        // Null marks a pair for which the factory must make nothing: a kind other than 1 or a type
        // above 3.
        const std::type_info* made;
    };
    const Case cases[] = {
        {1, 0, &typeid(AbsoluteIndex)},
        {1, 1, &typeid(RelativeIndex)},
        {1, 2, &typeid(RotaryIndex)},
        {1, 3, &typeid(RegistrationIndex)},
        {1, 4, nullptr},
        {2, 0, nullptr},
        {0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "," << c.type);
        std::unique_ptr<Index> move = CreateIndexMove(c.kind, c.type, 7);
        if (!c.made) {
            EXPECT_EQ(move, nullptr);
            continue;
        }
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(typeid(*move), *c.made);
        EXPECT_EQ(move->GetMoveKind(), Move::kIndexMove);
        EXPECT_EQ(move->GetIndexType(), c.type);
        EXPECT_EQ(move->GetNumber(), 7);
        EXPECT_EQ(move->GetVelocity(), 0.0);
        // The factory gives a move its number and type only; speed and ramps have to be set before
        // it can be used.
        EXPECT_FALSE(move->IsValid()) << "no speed yet";
    }
    // The defaults that are not 0.
    auto rotary = CreateIndexMove(1, 2, 0);
    EXPECT_EQ(static_cast<RotaryIndex&>(*rotary).GetDirection(), RotaryIndex::kPositive);
    auto registration = CreateIndexMove(1, 3, 0);
    EXPECT_EQ(static_cast<RegistrationIndex&>(*registration).GetWindowStatus(), RegistrationIndex::kWindowDisabled);
    EXPECT_EQ(Jog(0).GetSpeedCount(), 2u);
}

TEST(MovesTest, RefusingSettersKeepThePreviousValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Setter = bool (DynMove::*)(double);
    using Getter = double (DynMove::*)() const;
    // Pointers to members let one loop run the same checks over four setter and getter pairs.
    struct Field {
        const char* name;
        Setter set;
        Getter get;
    };
    const Field fields[] = {{"velocity", &DynMove::SetVelocity, &DynMove::GetVelocity},
                            {"acceleration", &DynMove::SetAcceleration, &DynMove::GetAcceleration},
                            {"deceleration", &DynMove::SetDeceleration, &DynMove::GetDeceleration},
                            {"jerk", &DynMove::SetJerk, &DynMove::GetJerk}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        AbsoluteIndex move(0);
        // A value that is neither 0 nor refused goes in first, so a setter that stored a refused
        // value would show in the last check.
        EXPECT_TRUE((move.*f.set)(4.5));
        // NaN needs a case of its own because each ordered comparison with it is false: a test for
        // "0 or less" alone would let it through.
        for (double refused : {0.0, -1.0, nan, inf})
            EXPECT_FALSE((move.*f.set)(refused)) << refused;
        EXPECT_EQ((move.*f.get)(), 4.5);
    }

    AbsoluteIndex move(0);
    EXPECT_TRUE(move.SetDwell(0.5));
    EXPECT_TRUE(move.SetDwell(0.0)) << "no dwell is a dwell";
    EXPECT_FALSE(move.SetDwell(-0.1));
    EXPECT_FALSE(move.SetDwell(nan));
    EXPECT_EQ(move.GetDwell(), 0.0);

    Jog jog(0);
    // There are four speed slots, 0 to 3, and a slot may be filled although the count is still 2.
    // Slot 4 is refused, and reading it gives 0.
    EXPECT_TRUE(jog.SetSpeed(3, 8.0));
    EXPECT_FALSE(jog.SetSpeed(4, 9.0));
    EXPECT_EQ(jog.GetSpeed(3), 8.0);
    EXPECT_EQ(jog.GetSpeed(4), 0.0);
    EXPECT_TRUE(jog.SetSpeedCount(4));
    // The count may reach the number of slots but not pass it, and a refused count leaves 4 in
    // place.
    EXPECT_FALSE(jog.SetSpeedCount(5));
    EXPECT_EQ(jog.GetSpeedCount(), 4u);
}

TEST(MovesTest, RegistrationWindowFollowsTheSearchDirection)
{
    // The end must lie strictly between 0 and the search distance, so an end of 10 for a search of
    // 10 is refused. The start must lie strictly between 0 and the end and is not measured against
    // the distance: -11 passes with an end of -12 although the search stops at -10.
    struct Case {
        double distance, end, start;
        bool endOk, startOk;
    };
    const Case cases[] = {
        // Searching backwards by 10: the end lies between 0 and -10.
        {-10.0, -5.0, -2.0, true, true},
        {-10.0, 5.0, -2.0, false, false},
        {-10.0, -12.0, -11.0, false, true},
        {-10.0, -5.0, -5.0, true, false},
        {-10.0, -5.0, 0.0, true, false},
        // Forwards.
        {10.0, 5.0, 2.0, true, true},
        {10.0, 10.0, 2.0, false, true},
        {10.0, -5.0, -2.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.end << " " << c.start);
        RegistrationIndex move(1);
        // Distance and status come first, then the end, then the start, because each limit is
        // judged on what is already set. With an end of -5 a start of -5 is refused.
        move.SetSearchDistance(c.distance);
        move.SetWindowStatus(RegistrationIndex::kWindowEnabled);
        EXPECT_EQ(move.SetWindowEnd(c.end), c.endOk);
        EXPECT_EQ(move.SetWindowStart(c.start), c.startOk);
        // The value is kept either way: the editor tells the user.
        EXPECT_EQ(move.GetWindowEnd(), c.end);
        EXPECT_EQ(move.GetWindowStart(), c.start);
    }

    // With the window disabled every value is accepted and not judged.
    RegistrationIndex move(1);
    // Dynamics, distance and capture input are complete here, so the window alone decides the
    // result of IsValid below.
    Dynamic(move);
    move.SetSearchDistance(-10.0);
    move.SetCaptureInput(2);
    EXPECT_TRUE(move.SetWindowEnd(5.0));
    EXPECT_TRUE(move.SetWindowStart(-12.0));
    EXPECT_TRUE(move.IsValid());
    // Switching the window on brings the stored limits into play: an end of 5 lies the wrong way
    // for a search of -10.
    move.SetWindowStatus(RegistrationIndex::kWindowEnabled);
    EXPECT_FALSE(move.IsValid());
    move.SetWindowEnd(-5.0);
    // The setter answers false for a start of 0, as the table above shows, but keeps the value,
    // and IsValid accepts it. The two rules differ at exactly this point.
    move.SetWindowStart(0.0);
    EXPECT_TRUE(move.IsValid()) << "a window may start at 0";
}

TEST(MovesTest, IsValidPerClass)
{
    struct Case {
        const char* name;
        // Each case builds its move afresh; the makers return owners of derived classes, which
        // convert to an owner of the base.
        std::function<std::unique_ptr<Move>()> make;
        bool valid;
    };
    const Case cases[] = {
        {"absolute",
         [] {
             auto m = std::make_unique<AbsoluteIndex>(0);
             Dynamic(*m);
             return m;
         },
         true},
        {"absolute without deceleration",
         [] {
             auto m = std::make_unique<AbsoluteIndex>(0);
             m->SetVelocity(1.0);
             m->SetAcceleration(1.0);
             return m;
         },
         false},
        {"absolute to nowhere",
         [] {
             auto m = std::make_unique<AbsoluteIndex>(0);
             // The position setter takes NaN, unlike the setters for speed and ramps, so IsValid
             // has to catch it.
             Dynamic(*m).SetPosition(std::numeric_limits<double>::quiet_NaN());
             return m;
         },
         false},
        {"relative by 0",
         [] {
             auto m = std::make_unique<RelativeIndex>(0);
             // The distance is still 0 here, and an index that goes nowhere is not valid.
             Dynamic(*m);
             return m;
         },
         false},
        {"relative by -3",
         [] {
             auto m = std::make_unique<RelativeIndex>(0);
             Dynamic(*m).SetDistance(-3.0);
             return m;
         },
         true},
        {"rotary",
         [] {
             auto m = std::make_unique<RotaryIndex>(0);
             // The position of 0 is a proper target for a rotary index, so the dynamics are
             // enough.
             Dynamic(*m);
             return m;
         },
         true},
        {"registration without capture",
         [] {
             auto m = std::make_unique<RegistrationIndex>(0);
             // The search distance is given but no capture input has been chosen; the next case is
             // the other way round.
             Dynamic(*m).SetSearchDistance(5.0);
             return m;
         },
         false},
        {"registration without distance",
         [] {
             auto m = std::make_unique<RegistrationIndex>(0);
             Dynamic(*m).SetCaptureInput(1);
             return m;
         },
         false},
        {"jog at its defaults", [] { return std::make_unique<Jog>(0); }, false},
        {"jog with a counted speed and no velocity",
         [] {
             auto m = std::make_unique<Jog>(0);
             m->SetAcceleration(1.0);
             m->SetDeceleration(1.0);
             // Speed 1 is among the two counted by default. A jog runs at its speeds, so its own
             // velocity may stay 0.
             m->SetSpeed(1, 2.0);
             return m;
         },
         true},
        {"jog whose only speed is not counted",
         [] {
             auto m = std::make_unique<Jog>(0);
             // Slot 2 lies beyond the default count of 2, so the value in it does not help, and
             // neither does the velocity that Dynamic sets.
             Dynamic(*m).SetSpeed(2, 2.0);
             return m;
         },
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make()->IsValid(), c.valid) << c.name;
}

TEST(MovesTest, EqualsComparesEachClassOnItsFields)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Move>()> make;
        // Changes a single field to something other than its default; with the default value the
        // two moves would stay equal and the case would fail.
        std::function<void(Move&)> change;
    };
    auto absolute = [] { return std::make_unique<AbsoluteIndex>(3); };
    auto relative = [] { return std::make_unique<RelativeIndex>(3); };
    auto rotary = [] { return std::make_unique<RotaryIndex>(3); };
    auto registration = [] { return std::make_unique<RegistrationIndex>(3); };
    auto jog = [] { return std::make_unique<Jog>(3); };
    const Case cases[] = {
        {"number", absolute, [](Move& m) { m.SetNumber(4); }},
        {"velocity", absolute, [](Move& m) { static_cast<DynMove&>(m).SetVelocity(2.0); }},
        {"jerk", absolute, [](Move& m) { static_cast<DynMove&>(m).SetJerk(2.0); }},
        {"dwell", absolute, [](Move& m) { static_cast<Index&>(m).SetDwell(1.0); }},
        {"name", absolute, [](Move& m) { static_cast<Index&>(m).SetName("A"); }},
        {"second name", absolute, [](Move& m) { static_cast<Index&>(m).SetSecondName("B"); }},
        {"position", absolute, [](Move& m) { As<AbsoluteIndex>(m).SetPosition(1.0); }},
        {"display", absolute, [](Move& m) { As<AbsoluteIndex>(m).SetDisplayValue(1.0); }},
        {"distance", relative, [](Move& m) { As<RelativeIndex>(m).SetDistance(1.0); }},
        {"option", relative, [](Move& m) { As<RelativeIndex>(m).SetRelativeOption(1); }},
        {"rotary position", rotary, [](Move& m) { As<RotaryIndex>(m).SetPosition(1.0); }},
        {"direction", rotary, [](Move& m) { As<RotaryIndex>(m).SetDirection(3); }},
        {"search", registration, [](Move& m) { As<RegistrationIndex>(m).SetSearchDistance(1.0); }},
        {"capture", registration, [](Move& m) { As<RegistrationIndex>(m).SetCaptureInput(1); }},
        {"offset", registration, [](Move& m) { As<RegistrationIndex>(m).SetOffset(1.0); }},
        {"window status", registration, [](Move& m) { As<RegistrationIndex>(m).SetWindowStatus(0); }},
        {"window start", registration, [](Move& m) { As<RegistrationIndex>(m).SetWindowStart(1.0); }},
        {"window end", registration, [](Move& m) { As<RegistrationIndex>(m).SetWindowEnd(1.0); }},
        {"reg display", registration, [](Move& m) { As<RegistrationIndex>(m).SetDisplayValue(1.0); }},
        {"jog deceleration", jog, [](Move& m) { static_cast<DynMove&>(m).SetDeceleration(3.0); }},
        {"speed count", jog, [](Move& m) { As<Jog>(m).SetSpeedCount(3); }},
        {"counted speed", jog, [](Move& m) { As<Jog>(m).SetSpeed(1, 3.0); }},
        {"extra value", jog, [](Move& m) { As<Jog>(m).SetExtraValue(0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Move> a = c.make();
        std::unique_ptr<Move> b = c.make();
        EXPECT_TRUE(a->Equals(*b));
        c.change(*b);
        EXPECT_FALSE(a->Equals(*b));
        // Asked both ways round, since a comparison that looked at only one side's fields could
        // differ by direction.
        EXPECT_FALSE(b->Equals(*a));
        // Assign makes them equal again, but a jog takes only its dynamics.
        a->Assign(*b);
        // The names are compared as std::string because comparing two character pointers would
        // compare addresses and not text.
        const bool jogOwnField = c.name == std::string("speed count") || c.name == std::string("counted speed") ||
                                 c.name == std::string("extra value");
        // For the three jog cases listed the moves must still differ after Assign. The jog
        // deceleration is part of the dynamics, so that case ends up equal like the index ones.
        EXPECT_EQ(a->Equals(*b), !jogOwnField);
    }

    // A speed beyond the count is not compared.
    Jog one(1), two(1);
    // Slot 3 is outside the default count of 2, so the 9 stored there has no say.
    two.SetSpeed(3, 9.0);
    EXPECT_TRUE(one.Equals(two));
    // Moves of another type or kind never compare equal.
    EXPECT_FALSE(AbsoluteIndex(1).Equals(RotaryIndex(1)));
    EXPECT_FALSE(RelativeIndex(1).Equals(RotaryIndex(1)));
    EXPECT_FALSE(Jog(1).Equals(AbsoluteIndex(1)));
}

TEST(MovesTest, AssignCopiesOnlyFromTheSameKindAndType)
{
    RelativeIndex relative(9);
    Dynamic(relative).SetDistance(5.0);
    relative.SetName("Feed");
    AbsoluteIndex absolute(2);
    // A value of its own, so that an Assign which reset the target instead of leaving it alone
    // would be noticed.
    absolute.SetPosition(1.5);
    // Both are index moves but of different types, and nothing is taken over, not even the number,
    // name and speed that both have.
    absolute.Assign(relative);
    EXPECT_EQ(absolute.GetNumber(), 2);
    EXPECT_EQ(absolute.GetVelocity(), 0.0);
    EXPECT_EQ(absolute.GetName(), "");
    EXPECT_EQ(absolute.GetPosition(), 1.5);

    // A rotary index shares the relative layout but not its type.
    RotaryIndex rotary(4);
    rotary.Assign(relative);
    EXPECT_EQ(rotary.GetVelocity(), 0.0);
    EXPECT_EQ(rotary.GetDirection(), RotaryIndex::kPositive);

    Jog jog(1);
    // Here the kind differs as well: the velocity of 10 that both classes could hold is not
    // copied.
    jog.Assign(relative);
    EXPECT_EQ(jog.GetVelocity(), 0.0);
    EXPECT_EQ(jog.GetNumber(), 1);

    RelativeIndex copy(0);
    copy.Assign(relative);
    EXPECT_TRUE(copy.Equals(relative));
    // Assign takes over the number too: the copy was made as 0 and is now 9.
    EXPECT_EQ(copy.GetNumber(), 9);
    EXPECT_EQ(copy.GetName(), "Feed");
    // Assigning a move to itself must leave it as it was.
    copy.Assign(copy);
    EXPECT_TRUE(copy.Equals(relative));
}

}  // namespace

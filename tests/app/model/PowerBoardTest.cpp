/*
 * Checks the command limiters and the power board, two records whose content depends on a kind or
 * configuration number. Limiters come in three kinds behind one base class, and copying between
 * different kinds must do nothing. The board creates and drops its two shunt records as the
 * configuration changes, so a record has to be looked up after the configuration is set and may be
 * null. MakeLimiter and FillBoard supply objects with known, differing values, so that a skipped
 * or swapped field shows up.
 */
#include "app/model/PowerBoard.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/VelocityFDLimiter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qvx_drive;

namespace {

// Builds a limiter of the given kind whose values count up from 1. They differ from each other and
// from the zero start values, so a copy that mixes up two fields cannot pass.
std::unique_ptr<CommandLimiter> MakeLimiter(int kind)
{
    switch (kind) {
    case kLimiterCurrentFD: {
        auto limiter = std::make_unique<CurrentFDLimiter>();
        limiter->SetPositiveChangeLimit(1);
        limiter->SetNegativeChangeLimit(2);
        return limiter;
    }
    case kLimiterVelocityFD: {
        auto limiter = std::make_unique<VelocityFDLimiter>();
        limiter->SetPositiveTargetPositiveChange(1);
        limiter->SetPositiveTargetNegativeChange(2);
        limiter->SetNegativeTargetPositiveChange(3);
        limiter->SetNegativeTargetNegativeChange(4);
        return limiter;
    }
    // Kind 2, the position limiter, is handled here together with numbers that match no other
    // case.
    default: {
        auto limiter = std::make_unique<PositionSCLimiter>();
        limiter->SetMaxVelocity(1);
        limiter->SetMaxAcceleration(2);
        limiter->SetMaxDeceleration(3);
        return limiter;
    }
    }
}

TEST(CommandLimiter, KindsAndStartValues)
{
    CurrentFDLimiter current;
    VelocityFDLimiter velocity;
    PositionSCLimiter position;
    // These numbers are also used as plain integers by the loops and tables below, so they must
    // agree with the kLimiter constants.
    EXPECT_EQ(current.GetKind(), 0);
    EXPECT_EQ(velocity.GetKind(), 1);
    EXPECT_EQ(position.GetKind(), 2);
    EXPECT_EQ(current.GetPositiveChangeLimit(), 0.0);
    EXPECT_EQ(current.GetNegativeChangeLimit(), 0.0);
    EXPECT_EQ(velocity.GetPositiveTargetPositiveChange(), 0.0);
    EXPECT_EQ(velocity.GetNegativeTargetNegativeChange(), 0.0);
    EXPECT_EQ(position.GetMaxVelocity(), 0.0);
    EXPECT_EQ(position.GetMaxDeceleration(), 0.0);
}

// First each kind is copied from a filled limiter into an empty one and read back value by value,
// then each pairing of target and source kind is tried.
TEST(CommandLimiter, CopyFromCopiesEveryValueOfItsKind)
{
    VelocityFDLimiter velocity;
    // The source is a temporary that is destroyed at the end of this statement, so the checks
    // below read values the target holds itself.
    velocity.CopyFrom(*MakeLimiter(kLimiterVelocityFD));
    EXPECT_EQ(velocity.GetPositiveTargetPositiveChange(), 1);
    EXPECT_EQ(velocity.GetPositiveTargetNegativeChange(), 2);
    EXPECT_EQ(velocity.GetNegativeTargetPositiveChange(), 3);
    EXPECT_EQ(velocity.GetNegativeTargetNegativeChange(), 4);

    CurrentFDLimiter current;
    current.CopyFrom(*MakeLimiter(kLimiterCurrentFD));
    EXPECT_EQ(current.GetPositiveChangeLimit(), 1);
    EXPECT_EQ(current.GetNegativeChangeLimit(), 2);

    PositionSCLimiter position;
    position.CopyFrom(*MakeLimiter(kLimiterPositionSC));
    EXPECT_EQ(position.GetMaxVelocity(), 1);
    EXPECT_EQ(position.GetMaxAcceleration(), 2);
    EXPECT_EQ(position.GetMaxDeceleration(), 3);

    // Of the nine pairings, three have equal kinds and six do not. Copying kind 0 into kind 1, for
    // example, must leave the target with its own 1, 2, 3 and 4.
    for (int target = 0; target < 3; ++target) {
        for (int source = 0; source < 3; ++source) {
            SCOPED_TRACE(std::to_string(source) + " into " + std::to_string(target));
            std::unique_ptr<CommandLimiter> a = MakeLimiter(target);
            std::unique_ptr<CommandLimiter> b = MakeLimiter(source);
            // A second limiter like the target keeps the expected state, as the target itself goes
            // through the copy.
            std::unique_ptr<CommandLimiter> before = MakeLimiter(target);
            EXPECT_EQ(a->Equals(*b), target == source);
            a->CopyFrom(*b);
            EXPECT_TRUE(a->Equals(*before));  // equal values, or nothing copied
            EXPECT_EQ(a->GetKind(), target);
        }
    }
}

TEST(CommandLimiter, EqualsSeesEveryValue)
{
    using Change = std::function<void(CommandLimiter&)>;
    // The number is the kind that MakeLimiter builds for the row, so it must match the type the
    // change casts to. The new value 9 occurs in none of the built limiters, so each change is a
    // real one.
    const std::pair<int, Change> cases[] = {
        {0, [](CommandLimiter& l) { static_cast<CurrentFDLimiter&>(l).SetPositiveChangeLimit(9); }},
        {0, [](CommandLimiter& l) { static_cast<CurrentFDLimiter&>(l).SetNegativeChangeLimit(9); }},
        {1, [](CommandLimiter& l) { static_cast<VelocityFDLimiter&>(l).SetPositiveTargetPositiveChange(9); }},
        {1, [](CommandLimiter& l) { static_cast<VelocityFDLimiter&>(l).SetPositiveTargetNegativeChange(9); }},
        {1, [](CommandLimiter& l) { static_cast<VelocityFDLimiter&>(l).SetNegativeTargetPositiveChange(9); }},
        {1, [](CommandLimiter& l) { static_cast<VelocityFDLimiter&>(l).SetNegativeTargetNegativeChange(9); }},
        {2, [](CommandLimiter& l) { static_cast<PositionSCLimiter&>(l).SetMaxVelocity(9); }},
        {2, [](CommandLimiter& l) { static_cast<PositionSCLimiter&>(l).SetMaxAcceleration(9); }},
        {2, [](CommandLimiter& l) { static_cast<PositionSCLimiter&>(l).SetMaxDeceleration(9); }},
    };
    int row = 0;
    for (const auto& [kind, change] : cases) {
        SCOPED_TRACE(row++);
        std::unique_ptr<CommandLimiter> a = MakeLimiter(kind);
        std::unique_ptr<CommandLimiter> b = MakeLimiter(kind);
        EXPECT_TRUE(a->Equals(*b));
        change(*b);
        EXPECT_FALSE(a->Equals(*b));
        EXPECT_FALSE(b->Equals(*a));
        // After the copy the two must agree again, which fails if CopyFrom skips the value just
        // changed.
        a->CopyFrom(*b);
        EXPECT_TRUE(a->Equals(*b));
    }
}

// Configuration 1 keeps record 1, 2 keeps record 2, 3 keeps both, and other numbers keep none. The
// number cannot simply be read as two bits: -1 has both low bits set and still drops both records.
TEST(PowerBoard, ShuntConfigurationKeepsTheRecordsItNeeds)
{
    struct Case {
        const char* name;
        std::vector<int32_t> steps;
        bool record1;
        bool record2;
    };
    const Case cases[] = {
        {"none at first", {}, false, false},
        {"3", {3}, true, true},
        {"1", {1}, true, false},
        {"2", {2}, false, true},
        {"0 after 3", {3, 0}, false, false},
        {"2 after 3", {3, 2}, false, true},
        {"1 after 2", {2, 1}, true, false},
        {"out of range after 3", {3, 4}, false, false},
        {"negative after 3", {3, -1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerBoard board;
        for (int32_t step : c.steps)
            board.SetShuntConfiguration(step);
        // The last number is stored as given, even 4 or -1, although such a number leaves the
        // board without records.
        EXPECT_EQ(board.GetShuntConfiguration(), c.steps.empty() ? 0 : c.steps.back());
        EXPECT_EQ(board.GetShuntRecord(1) != nullptr, c.record1);
        EXPECT_EQ(board.GetShuntRecord(2) != nullptr, c.record2);
        // Records are numbered from 1, so 0 and 3 lie just outside the range and give null.
        EXPECT_EQ(board.GetShuntRecord(0), nullptr);
        EXPECT_EQ(board.GetShuntRecord(3), nullptr);
    }
}

TEST(PowerBoard, AKeptRecordKeepsItsValues)
{
    PowerBoard board;
    board.SetShuntConfiguration(3);
    board.GetShuntRecord(2)->SetValue(0, 150);
    board.GetShuntRecord(2)->SetValue(3, 2.5);
    board.GetShuntRecord(1)->SetValue(2, 33);
    // Record 2 exists in configurations 3 and 2, so this pointer must stay valid through both
    // switches below. One to record 1 would not, since configuration 2 drops that record.
    const ShuntRecord* kept = board.GetShuntRecord(2);

    board.SetShuntConfiguration(2);
    EXPECT_EQ(board.GetShuntRecord(1), nullptr);
    ASSERT_EQ(board.GetShuntRecord(2), kept);
    EXPECT_EQ(kept->GetValue(0), 150);
    EXPECT_EQ(kept->GetValue(3), 2.5);

    // A record created again starts zeroed.
    board.SetShuntConfiguration(3);
    // The old record 1 held 33 at index 2, so equality with a fresh record shows that it was not
    // brought back.
    ASSERT_NE(board.GetShuntRecord(1), nullptr);
    EXPECT_TRUE(board.GetShuntRecord(1)->Equals(ShuntRecord()));
    EXPECT_EQ(board.GetShuntRecord(2), kept);
}

// Gives the board fixed ratings and fills the records that exist for the given configuration.
// Value i of record n is 10 * n + i, so record 1 holds 10 to 13 and record 2 holds 20 to 23.
void FillBoard(PowerBoard& board, int32_t shunt)
{
    board.SetSwitchingFrequency(16000);
    board.SetRcfcSetting(3);
    board.SetBusOverVoltage(400);
    board.SetBusUnderVoltage(60);
    board.SetRatedPeakCurrent(20);
    board.SetRatedContinuousCurrent(10);
    // This has to come before the loop below, because a record that the configuration does not
    // include is null and would be skipped.
    board.SetShuntConfiguration(shunt);
    board.SetShuntMaximumFrequency(8000);
    board.SetShuntMaximumContinuousCurrent(4);
    for (int n : {1, 2}) {
        if (ShuntRecord* record = board.GetShuntRecord(n)) {
            for (int i = 0; i < 4; ++i)
                record->SetValue(i, 10 * n + i);
        }
    }
}

TEST(PowerBoard, EqualsSeesEveryRatingAndRecord)
{
    struct Case {
        const char* name;
        std::function<void(PowerBoard&)> change;
    };
    // Each new value differs from the one FillBoard sets. The record changes need configuration 3,
    // in which both records exist, and the last two alter the configuration number along with the
    // records.
    const Case cases[] = {
        {"switching frequency", [](PowerBoard& b) { b.SetSwitchingFrequency(8000); }},
        {"R_C_F_C", [](PowerBoard& b) { b.SetRcfcSetting(4); }},
        {"bus over-voltage", [](PowerBoard& b) { b.SetBusOverVoltage(390); }},
        {"bus under-voltage", [](PowerBoard& b) { b.SetBusUnderVoltage(50); }},
        {"peak current", [](PowerBoard& b) { b.SetRatedPeakCurrent(21); }},
        {"continuous current", [](PowerBoard& b) { b.SetRatedContinuousCurrent(11); }},
        {"shunt frequency", [](PowerBoard& b) { b.SetShuntMaximumFrequency(1); }},
        {"shunt current", [](PowerBoard& b) { b.SetShuntMaximumContinuousCurrent(1); }},
        {"record 1 value", [](PowerBoard& b) { b.GetShuntRecord(1)->SetValue(3, -1); }},
        {"record 2 value", [](PowerBoard& b) { b.GetShuntRecord(2)->SetValue(0, -1); }},
        {"record 1 dropped", [](PowerBoard& b) { b.SetShuntConfiguration(2); }},
        {"record 2 dropped", [](PowerBoard& b) { b.SetShuntConfiguration(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerBoard a;
        PowerBoard b;
        FillBoard(a, 3);
        FillBoard(b, 3);
        EXPECT_TRUE(a.Equals(b));
        EXPECT_TRUE(a.Equals(a));  // the same record objects
        c.change(b);
        EXPECT_FALSE(a.Equals(b));
        EXPECT_FALSE(b.Equals(a));
        EXPECT_TRUE(b.Equals(b));
    }
    EXPECT_TRUE(PowerBoard().Equals(PowerBoard()));  // no records on either side
}

TEST(PowerBoard, CopyFromGivesOwnRecordsWithTheOthersValues)
{
    struct Case {
        int32_t target;
        int32_t source;
    };
    // The pairs cover a target that gains records, loses them, swaps one for the other, or already
    // has what the source has.
    const Case cases[] = {{0, 3}, {3, 0}, {1, 2}, {2, 1}, {3, 3}, {3, 2}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.target));
        PowerBoard target;
        target.SetShuntConfiguration(c.target);
        for (int n : {1, 2}) {
            // The 99 marks old content. FillBoard puts 11 or 21 at index 1, so a record that the
            // copy keeps without refilling is noticed.
            if (ShuntRecord* record = target.GetShuntRecord(n))
                record->SetValue(1, 99);
        }
        PowerBoard source;
        FillBoard(source, c.source);

        target.CopyFrom(source);

        EXPECT_TRUE(target.Equals(source));
        EXPECT_EQ(target.GetShuntConfiguration(), c.source);
        for (int n : {1, 2}) {
            SCOPED_TRACE(n);
            const ShuntRecord* own = target.GetShuntRecord(n);
            const ShuntRecord* other = source.GetShuntRecord(n);
            // Both sides must have the record or both must lack it, which is why testing own alone
            // is enough below.
            ASSERT_EQ(own != nullptr, other != nullptr);
            if (!own)
                continue;
            EXPECT_NE(own, other);
            EXPECT_TRUE(own->Equals(*other));
        }
        // The source's records change alone.
        source.SetShuntConfiguration(0);
        for (int n : {1, 2}) {
            if (const ShuntRecord* own = target.GetShuntRecord(n)) {
                EXPECT_EQ(own->GetValue(3), 10 * n + 3);
            }
        }
    }
}

TEST(PowerBoard, CopyOntoItselfKeepsTheRecords)
{
    PowerBoard board;
    FillBoard(board, 3);
    // Clearing the records before reading the source would lose them here, since both are the same
    // board.
    board.CopyFrom(board);
    // The board is compared with a second one filled alike, because comparing it with itself would
    // hide lost values.
    PowerBoard expected;
    FillBoard(expected, 3);
    ASSERT_NE(board.GetShuntRecord(1), nullptr);
    ASSERT_NE(board.GetShuntRecord(2), nullptr);
    EXPECT_TRUE(board.Equals(expected));
}

}  // namespace

/*
 * Drives the move editors without any window, each over a move and a fake context that supplies
 * the scale factors, the motion cache and the storage area. Values go in through the Change calls
 * in user units; the checks then read the move in drive units, the editor's own answer, the error
 * text and the cache's modified mark. That mark stays set after an accepted change, so tests clear
 * it before a step that has to set it or leave it alone. Each test builds its own context, ahead
 * of the editors that point to it, and no state passes from one test to the next.
 */
#include "app/motion/MoveEditors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeMoveContext.h"
#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"

using namespace kv_ii;
using motion_test::FakeContext;

namespace {

std::string ErrorOf(QVXDataEditor& editor)
{
    std::string text;
    editor.TakeError(text);
    return text;
}

double Shown(QVXDataEditor& editor, int field)
{
    // A number that no check expects, so a read that failed without touching it cannot pass for a
    // result.
    double value = -12345.0;
    EXPECT_TRUE(editor.GetDouble(field, value)) << "field " << field;
    return value;
}

}  // namespace

TEST(MoveEditors, ZeroAndNegativeDynamicsAreRefusedWithBothBoundsAndKeepTheValue)
{
    FakeContext context;
    context.r = 2000.0;
    context.w = 0.5;
    qvx_drive::RelativeIndex index(3);
    RelativeIndexEditor editor(&index, &context);
    // Velocity 10 user units: stored 10 / w = 20 drive units per second.
    ASSERT_TRUE(editor.ChangeDouble(kFieldVelocity, 10.0));
    EXPECT_NEAR(index.GetVelocity(), 20.0, 1e-6);
    // The ramps come after the velocity, because a ramp is refused while the velocity is zero.
    ASSERT_TRUE(editor.ChangeDouble(kFieldAcceleration, 100.0));
    ASSERT_TRUE(editor.ChangeDouble(kFieldDeceleration, 200.0));
    // The stored values are noted as they are after rounding to the drive's format, so the later
    // checks can ask for exactly the same ones.
    const double accel = index.GetAcceleration();
    const double decel = index.GetDeceleration();

    // Velocity (1, 64, 32), s = r c = 2000: 2^-32 * 2000 * 0.5 and 2^31 * 1000.
    // Ramps (1, 32, 27), s = V r = 40000: 2^-27 * 20000 and 16 * 20000. The
    // bounds come at the program's three significant digits.
    struct Row {
        int field;
        const char* message;
    };
    // Worked out, the velocity runs from 1000 / 2^32 = 2.3e-7 to 2^31 * 1000 = 2.14748e12, and the
    // ramps from 20000 / 2^27 = 0.00015 to 320000. Every lower bound is above zero, which is why
    // zero itself is refused.
    const Row rows[] = {
        {kFieldVelocity, "Velocity must be between 0.00000023 and 2.14748e+12."},
        {kFieldAcceleration, "Acceleration must be between 0.00015 and 320000."},
        {kFieldDeceleration, "Deceleration must be between 0.00015 and 320000."},
    };
    for (const Row& row : rows) {
        // Zero and a negative entry must get the same message, with both bounds in it.
        for (double entry : {0.0, -5.0}) {
            SCOPED_TRACE(testing::Message() << "field " << row.field << " entry " << entry);
            // The accepted changes above have marked the cache. Without clearing it the check
            // below could not tell whether the refused entry did so.
            context.cache.SetModified(false);
            EXPECT_FALSE(editor.ChangeDouble(row.field, entry));
            EXPECT_EQ(ErrorOf(editor), row.message);
            EXPECT_FALSE(context.cache.IsModified());
        }
    }
    EXPECT_NEAR(index.GetVelocity(), 20.0, 1e-6);
    EXPECT_DOUBLE_EQ(index.GetAcceleration(), accel);
    EXPECT_DOUBLE_EQ(index.GetDeceleration(), decel);
    // Read back in user units, with a tolerance for the rounding to the drive's format.
    EXPECT_NEAR(Shown(editor, kFieldAcceleration), 100.0, 1e-3);
    EXPECT_NEAR(Shown(editor, kFieldDeceleration), 200.0, 1e-3);
}

TEST(MoveEditors, ARampEnteredWhileTheVelocityIsZeroIsRefused)
{
    FakeContext context;
    qvx_drive::AbsoluteIndex index(0);
    AbsoluteIndexEditor editor(&index, &context);
    // A ramp's scale contains the velocity, which is zero in a new index, so there is no range to
    // check an entry against. Only the presence of an error text is asked for, not its wording.
    for (int field : {kFieldAcceleration, kFieldDeceleration, kFieldJerk}) {
        EXPECT_FALSE(editor.ChangeDouble(field, 100.0)) << field;
        EXPECT_FALSE(ErrorOf(editor).empty()) << field;
    }
    EXPECT_EQ(index.GetAcceleration(), 0.0);
    EXPECT_EQ(index.GetDeceleration(), 0.0);
    EXPECT_FALSE(context.cache.IsModified());
}

TEST(MoveEditors, DwellIsHeldInWholeMillisecondsBelow65535)
{
    FakeContext context;
    qvx_drive::AbsoluteIndex index(0);
    AbsoluteIndexEditor editor(&index, &context);
    // 65.5344 s are 65534.4 ms; the fraction is dropped and 65.534 s remain, both in the move and
    // in what the editor shows.
    ASSERT_TRUE(editor.ChangeDouble(kFieldDwell, 65.5344));
    EXPECT_NEAR(index.GetDwell(), 65.534, 1e-12);
    EXPECT_NEAR(Shown(editor, kFieldDwell), 65.534, 1e-12);
    // 65.536 is one millisecond above the limit and -0.001 one below zero; the other two lie
    // further out. After each of them the earlier 65.534 must still be there.
    for (double entry : {65.536, 70.0, -0.001, -1.0}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(editor.ChangeDouble(kFieldDwell, entry));
        EXPECT_EQ(ErrorOf(editor), "Dwell must be between 0 and 65.535000 s.");
        EXPECT_NEAR(index.GetDwell(), 65.534, 1e-12);
    }
    // Unlike a velocity or a ramp, a dwell may be zero.
    ASSERT_TRUE(editor.ChangeDouble(kFieldDwell, 0.0));
    EXPECT_EQ(index.GetDwell(), 0.0);
}

TEST(MoveEditors, RegistrationWindowFollowsTheSearchDirectionAndTheStatus)
{
    FakeContext context;
    qvx_drive::RegistrationIndex index(1);
    RegistrationIndexEditor editor(&index, &context);

    // Disabled window (status 1): anything goes.
    ASSERT_TRUE(editor.ChangeEnum(kFieldWindowStatus, 1));
    EXPECT_TRUE(editor.ChangeDouble(kFieldWindowStart, 700.0));
    EXPECT_TRUE(editor.ChangeDouble(kFieldWindowEnd, -300.0));

    // The distance and the status are accepted while the start is still 700, outside a search that
    // runs to -1000. Enabling the window does not check the values already in it; the next entry
    // of a start or an end does.
    ASSERT_TRUE(editor.ChangeDouble(kFieldDistance, -1000.0));
    ASSERT_TRUE(editor.ChangeEnum(kFieldWindowStatus, 0));
    // End first, then start: both inside the negative search.
    EXPECT_TRUE(editor.ChangeDouble(kFieldWindowEnd, -500.0));
    EXPECT_TRUE(editor.ChangeDouble(kFieldWindowStart, -100.0));
    // With a negative search the order is turned round: from 0 by way of the start at -100 and the
    // end at -500 to the search distance of -1000.
    EXPECT_DOUBLE_EQ(index.GetWindowStart(), -100.0);
    EXPECT_DOUBLE_EQ(index.GetWindowEnd(), -500.0);

    context.cache.SetModified(false);
    // 100 lies on the far side of zero from the end at -500.
    EXPECT_FALSE(editor.ChangeDouble(kFieldWindowStart, 100.0));
    EXPECT_EQ(ErrorOf(editor), "Window start must be between zero and the window end.");
    // Stored all the same, so that start and end can be entered in either order.
    EXPECT_DOUBLE_EQ(index.GetWindowStart(), 100.0);
    // A refused entry that is stored all the same still does not mark the cache.
    EXPECT_FALSE(context.cache.IsModified());
    // -1500 lies beyond the search distance of -1000.
    EXPECT_FALSE(editor.ChangeDouble(kFieldWindowEnd, -1500.0));
    EXPECT_EQ(ErrorOf(editor), "Window end must be between zero and the search distance.");
}

TEST(MoveEditors, PositionsTakeTheSourceScaleBothWays)
{
    FakeContext context;
    // The two factors are chosen so that c * p = 1: user units equal counts, while drive units are
    // twice as many. Mixing the two up would show at once.
    context.c = 2.0;
    context.p = 0.5;
    qvx_drive::RegistrationIndex index(1);
    RegistrationIndexEditor editor(&index, &context);
    ASSERT_TRUE(editor.ChangeDouble(kFieldDistance, 250.0));
    // 250 / (c p) = 250 counts of the format, held as 500 drive units.
    EXPECT_DOUBLE_EQ(index.GetSearchDistance(), 500.0);
    // On the way back the 500 drive units are 500 / c = 250 counts, and 250 * c * p = 250 user
    // units.
    EXPECT_DOUBLE_EQ(Shown(editor, kFieldDistance), 250.0);
    // Rounded to the format's whole counts.
    ASSERT_TRUE(editor.ChangeDouble(kFieldDistance, 250.3));
    EXPECT_DOUBLE_EQ(Shown(editor, kFieldDistance), 250.0);
    // An offset may be negative and has to keep its sign both ways.
    ASSERT_TRUE(editor.ChangeDouble(kFieldOffset, -17.0));
    EXPECT_DOUBLE_EQ(Shown(editor, kFieldOffset), -17.0);

    qvx_drive::AbsoluteIndex absolute(0);
    AbsoluteIndexEditor absoluteEditor(&absolute, &context);
    // With c * p = 1 the bounds are those of a signed 32-bit count, -2^31 and 2^31 - 1. 3e9 is
    // above the upper one, and -3e9 further down is below the lower one.
    EXPECT_FALSE(absoluteEditor.ChangeDouble(kFieldPosition, 3e9));
    EXPECT_EQ(ErrorOf(absoluteEditor), "Position must be between -2147483648.000000 and 2147483647.000000.");
    qvx_drive::RelativeIndex relative(0);
    RelativeIndexEditor relativeEditor(&relative, &context);
    EXPECT_FALSE(relativeEditor.ChangeDouble(kFieldDistance, -3e9));
    EXPECT_EQ(ErrorOf(relativeEditor), "Distance must be between -2147483648.000000 and 2147483647.000000.");
    EXPECT_EQ(relative.GetDistance(), 0.0);
}

TEST(MoveEditors, EnabledFieldsOfEveryEditor)
{
    FakeContext context;
    qvx_drive::AbsoluteIndex absolute(0);
    qvx_drive::RelativeIndex relative(0);
    qvx_drive::RotaryIndex rotary(0);
    qvx_drive::RegistrationIndex registration(0);
    qvx_drive::Jog jog(0);
    // The number of speeds decides which speed fields a jog has, so it is set before the editor is
    // asked.
    ASSERT_TRUE(jog.SetSpeedCount(2));
    struct Row {
        qvx_drive::Move* move;
        std::vector<int> enabled;
    };
    // The lists must be in rising order, because the loop below collects the fields that way and
    // the vectors are compared element by element.
    const Row rows[] = {
        {&absolute, {0, 1, 2, 8, 10, 18, 19}},
        {&relative, {0, 1, 2, 9, 10, 18, 19}},
        {&rotary, {0, 1, 2, 8, 10, 15, 18, 19}},
        {&registration, {0, 1, 2, 9, 10, 11, 12, 13, 16, 17, 18, 19}},
        {&jog, {0, 1, 2, 4, 5}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<MoveEditor> editor = CreateMoveEditor(row.move, &context);
        ASSERT_NE(editor, nullptr);
        std::vector<int> enabled;
        // All numbers from 0 to 20 are asked for, so a field enabled by mistake fails the test
        // just as a missing one does.
        for (int field = 0; field < 21; ++field) {
            if (editor->IsFieldEnabled(field)) {
                enabled.push_back(field);
            }
        }
        EXPECT_EQ(enabled, row.enabled) << row.move->GetMoveKind();
    }
    // Two speeds enabled fields 4 and 5; with four speeds the last is 4 + 3 = 7.
    ASSERT_TRUE(jog.SetSpeedCount(4));
    EXPECT_TRUE(CreateMoveEditor(&jog, &context)->IsFieldEnabled(7));
}

TEST(MoveEditors, EnumerationsRefuseValuesOutsideTheirEntries)
{
    FakeContext context;
    qvx_drive::RotaryIndex rotary(0);
    RotaryIndexEditor rotaryEditor(&rotary, &context);
    qvx_drive::RegistrationIndex registration(0);
    RegistrationIndexEditor registrationEditor(&registration, &context);
    struct Row {
        QVXDataEditor* editor;
        int field;
        // The accepted values stand in the order of the editor's entries. The last one matters as
        // well: it is the value in place when the refused ones are tried.
        std::vector<int> accepted;
        std::vector<int> refused;
    };
    const Row rows[] = {
        {&rotaryEditor, kFieldDirection, {1, 2, 3, 4}, {0, 5, -1}},
        {&registrationEditor, kFieldCaptureInput, {0, 1, 2, 3}, {4, -1}},
        {&registrationEditor, kFieldWindowStatus, {0, 1}, {2, -1}},
    };
    for (const Row& row : rows) {
        QVXDataEditor::EnumEntries entries;
        ASSERT_TRUE(row.editor->GetEnumEntries(row.field, entries));
        std::vector<int> values;
        for (const auto& entry : entries) {
            values.push_back(entry.value);
        }
        // The entries offered must be exactly the accepted values, so that a list filled from them
        // holds no choice the editor would refuse.
        EXPECT_EQ(values, row.accepted);
        for (int value : row.accepted) {
            EXPECT_TRUE(row.editor->ChangeEnum(row.field, value));
            int now = -9;
            EXPECT_TRUE(row.editor->GetEnum(row.field, now));
            EXPECT_EQ(now, value);
        }
        for (int value : row.refused) {
            EXPECT_FALSE(row.editor->ChangeEnum(row.field, value)) << row.field << " " << value;
            // Starts at a value outside every enumeration here, so that a read which sets nothing
            // is noticed.
            int now = -9;
            EXPECT_TRUE(row.editor->GetEnum(row.field, now));
            // A refused value leaves the last accepted one standing, 4 for the direction for
            // example.
            EXPECT_EQ(now, row.accepted.back());
        }
    }
    std::string text;
    // These texts depend on the loop above: it leaves the direction at 4, "Current", and the
    // window status at 1, "Disable".
    EXPECT_TRUE(rotaryEditor.GetEnumText(kFieldDirection, text));
    EXPECT_EQ(text, "Current");
    EXPECT_TRUE(registrationEditor.GetEnumText(kFieldWindowStatus, text));
    EXPECT_EQ(text, "Disable");
}

TEST(MoveEditors, EveryAcceptedChangeMarksTheMotionCache)
{
    FakeContext context;
    qvx_drive::RegistrationIndex index(0);
    RegistrationIndexEditor editor(&index, &context);
    // Building the editor with a move has already asked the context once.
    EXPECT_EQ(context.ensured, 1);
    ASSERT_TRUE(editor.ChangeDouble(kFieldVelocity, 5.0));
    EXPECT_TRUE(context.cache.IsModified());
    // Cleared between the changes, so that the number, the text and the enumeration must each set
    // the mark by themselves.
    context.cache.SetModified(false);
    ASSERT_TRUE(editor.ChangeString(kFieldName, "Feed"));
    EXPECT_EQ(index.GetName(), "Feed");
    EXPECT_TRUE(context.cache.IsModified());
    context.cache.SetModified(false);
    ASSERT_TRUE(editor.ChangeEnum(kFieldCaptureInput, 2));
    EXPECT_TRUE(context.cache.IsModified());
    // Rebinding clears the editor's own flag.
    EXPECT_TRUE(editor.IsModified());
    qvx_drive::RegistrationIndex other(1);
    editor.SetMove(&other);
    EXPECT_FALSE(editor.IsModified());
}

TEST(MoveEditors, JogFieldsQuantiseFirstAndNeedAResolution)
{
    FakeContext context;
    context.r = 1000.0;
    qvx_drive::Jog jog(0);
    JogEditor editor(&jog, &context);
    // Speeds (1, 32, 16), s = r c = 1000: one resolution is 1000 / 65536.
    const double step = 1000.0 / 65536.0;
    // 0.4 of a resolution rounds to zero, and zero is not a valid speed. The bounds are 1000 /
    // 65536 = 0.015 and 2^15 * 1000 = 32768000, which reads 32800000 with three digits.
    EXPECT_FALSE(editor.ChangeDouble(kFieldJogSpeed0, 0.4 * step));
    EXPECT_EQ(ErrorOf(editor), "Velocity must be between 0.015 and 32800000.");
    // 0.6 of a resolution rounds up to a whole one, so the check comes after the rounding, not
    // before it.
    ASSERT_TRUE(editor.ChangeDouble(kFieldJogSpeed0 + 1, 0.6 * step));
    EXPECT_DOUBLE_EQ(jog.GetSpeed(1), step);
    // Ramps: s = r^2 c.
    ASSERT_TRUE(editor.ChangeDouble(kFieldAcceleration, 5000.0));
    // The scale is 1000 * 1000 = 1e6, so one resolution is 1e6 / 65536 = 15.26. The value shown
    // may be off by up to that much, and the same number is the lower bound in the message below.
    EXPECT_NEAR(Shown(editor, kFieldAcceleration), 5000.0, 1e6 / 65536.0);
    EXPECT_FALSE(editor.ChangeDouble(kFieldDeceleration, -1.0));
    EXPECT_EQ(ErrorOf(editor), "Deceleration must be between 15.3 and 3.2768e+10.");
}

TEST(MoveEditors, JogSettingsCopyTheRecordAndKeepThePlotTimeInTheStorageArea)
{
    FakeContext context;
    qvx_drive::JoggingSettings record;
    // The count is 3 although all four speeds are filled, to show that copying does not stop at
    // the count. The values all differ, so two swapped fields would be noticed.
    record.SetJogSpeedCount(3);
    record.SetJogSpeed0(10.0);
    record.SetJogSpeed1(20.0);
    record.SetJogSpeed2(30.0);
    record.SetJogSpeed3(40.0);
    record.SetJogAcceleration(500.0);
    record.SetJogDeceleration(600.0);
    record.SetJogJerk(700.0);
    const double plotTime = 2.5;
    // The plot time is not part of the settings record. It lies in the storage area as the eight
    // bytes of a double, under a record of type 2, and the same query finds it again below.
    qvx_sam::StorageItem item(8);
    std::memcpy(item.data(), &plotTime, 8);
    qvx_sam::RecordQuery query;
    query.type = 2;
    context.image.Records().PutItem(query, item);

    qvx_drive::Jog jog(0);
    JogEditor editor(&jog, &context);
    editor.LoadSettings(record);
    EXPECT_EQ(context.loads, 1);
    EXPECT_EQ(jog.GetSpeedCount(), 3u);
    EXPECT_EQ(jog.GetSpeed(2), 30.0);
    EXPECT_EQ(jog.GetSpeed(3), 40.0);
    EXPECT_EQ(jog.GetAcceleration(), 500.0);
    EXPECT_EQ(jog.GetDeceleration(), 600.0);
    EXPECT_EQ(jog.GetJerk(), 700.0);
    EXPECT_EQ(jog.GetExtraValue(), 2.5);
    EXPECT_EQ(editor.ReadJogPlotTime(), 2.5);

    // The jog is changed directly, and jerk and the last speed are left alone: StoreSettings has
    // to write the changed values and the unchanged ones alike.
    jog.SetSpeedCount(1);
    jog.SetSpeed(0, 11.0);
    jog.SetAcceleration(501.0);
    jog.SetExtraValue(4.25);
    qvx_drive::JoggingSettings back;
    // Differs from the jog's own count of 1, so that a copied count would show.
    back.SetJogSpeedCount(2);
    editor.StoreSettings(back);
    EXPECT_EQ(back.GetJogSpeedCount(), 2);  // the count is not copied back
    EXPECT_EQ(back.GetJogSpeed0(), 11.0);
    // Still the 40 from loading: the fourth speed is written back though the jog now has only one.
    EXPECT_EQ(back.GetJogSpeed3(), 40.0);
    EXPECT_EQ(back.GetJogAcceleration(), 501.0);
    EXPECT_EQ(back.GetJogJerk(), 700.0);
    std::span<const uint8_t> stored;
    // The new plot time has replaced the old one under the same query: a single item, still eight
    // bytes long.
    ASSERT_TRUE(context.image.Records().GetSingleItem(query, stored));
    ASSERT_EQ(stored.size(), 8u);
    double value = 0.0;
    std::memcpy(&value, stored.data(), 8);
    EXPECT_EQ(value, 4.25);

    // Unchanged: no record is written where there was none.
    FakeContext empty;
    qvx_drive::Jog fresh(0);
    JogEditor freshEditor(&fresh, &empty);
    // Without a record the plot time reads as zero. That equals the new jog's own value, so
    // storing has nothing to write.
    EXPECT_EQ(freshEditor.ReadJogPlotTime(), 0.0);
    freshEditor.StoreSettings(back);
    EXPECT_FALSE(empty.image.Records().GetSingleItem(query, stored));
}

TEST(MoveEditors, FactoryAndTextsForEveryKindAndType)
{
    FakeContext context;
    qvx_drive::AbsoluteIndex absolute(0);
    qvx_drive::RelativeIndex relative(0);
    qvx_drive::RotaryIndex rotary(0);
    qvx_drive::RegistrationIndex registration(0);
    qvx_drive::Jog jog(0);
    // The editor is a temporary that lives until the end of the statement, long enough for the
    // cast to look at its type.
    EXPECT_NE(dynamic_cast<AbsoluteIndexEditor*>(CreateMoveEditor(&absolute, &context).get()), nullptr);
    EXPECT_NE(dynamic_cast<RelativeIndexEditor*>(CreateMoveEditor(&relative, &context).get()), nullptr);
    EXPECT_NE(dynamic_cast<RotaryIndexEditor*>(CreateMoveEditor(&rotary, &context).get()), nullptr);
    EXPECT_NE(dynamic_cast<RegistrationIndexEditor*>(CreateMoveEditor(&registration, &context).get()), nullptr);
    EXPECT_NE(dynamic_cast<JogEditor*>(CreateMoveEditor(&jog, &context).get()), nullptr);
    EXPECT_EQ(CreateMoveEditor(nullptr, &context), nullptr);

    struct KindRow {
        int kind;
        const char* text;
        int count;
        bool result;
    };
    // The result is true only for the index kind, the one with a count, 16. The other known kinds
    // return false and yet give their text, while 4 and -1 lie outside the list and give an empty
    // one.
    for (const KindRow& row : {KindRow{0, "Home", 0, false}, KindRow{1, "Index", 16, true}, KindRow{2, "Jog", 0, false},
                               KindRow{3, "Halt", 0, false}, KindRow{4, "", 0, false}, KindRow{-1, "", 0, false}}) {
        // Both outputs start with values that no row expects, so every call has to write them,
        // even one that returns false.
        std::string text = "x";
        int count = -1;
        EXPECT_EQ(GetMoveKindText(row.kind, text, count), row.result) << row.kind;
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(count, row.count);
    }
    const char* types[] = {"Absolute", "Relative", "Rotary", "Registration"};
    for (int type = 0; type < 4; ++type) {
        std::string text;
        EXPECT_TRUE(GetIndexTypeText(type, text));
        EXPECT_EQ(text, types[type]);
    }
    std::string text = "x";
    // 4 is one past the last type. The text must come back empty and not keep the "x".
    EXPECT_FALSE(GetIndexTypeText(4, text));
    EXPECT_EQ(text, "");
}

TEST(MoveEditors, WithoutAMoveEveryGetAndSetFails)
{
    FakeContext context;
    qvx_drive::RegistrationIndex index(0);
    RegistrationIndexEditor editor(&index, &context);
    // The move is taken away from an editor that had one, so nothing of the earlier binding may
    // still answer.
    editor.SetMove(nullptr);
    double value = 0.0;
    int choice = 0;
    std::string text;
    // The fields that are not numbers are asked as well; without a move they must all fail in the
    // same way.
    for (int field = 0; field < 20; ++field) {
        EXPECT_FALSE(editor.GetDouble(field, value)) << field;
        EXPECT_FALSE(editor.SetDouble(field, 1.0)) << field;
    }
    EXPECT_FALSE(editor.GetEnum(kFieldCaptureInput, choice));
    EXPECT_FALSE(editor.SetEnum(kFieldCaptureInput, 1));
    EXPECT_FALSE(editor.GetString(kFieldName, text));
}

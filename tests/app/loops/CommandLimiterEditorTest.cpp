// The command limiter editors on the real drive models and transfer manager
// over the recording fake server: each editor's fields, labels, units and
// codes as one table, the range check on the converted value, and what Open,
// Apply and Revert move.

#include <cmath>
#include <limits>
#include <memory>

#include "EditorsFixture.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/loops/CommandLimiterEditor.h"
#include "app/loops/CurrentFDRLEditor.h"
#include "app/loops/PositionSCLEditor.h"
#include "app/loops/VelocityFDRLEditor.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/CurrentFDLimiter.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/PositionSCLimiter.h"
#include "app/model/PowerStageSection.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/VelocityFDLimiter.h"

namespace editors_test {

namespace {

// Runs the three limiter editors, for current, velocity and position, against real models and a
// fake drive that remembers what it is given. SetUp gives both models the same board, encoder and
// units. A test then uses GiveLimiter to create the limiter, makes an editor for that
// configuration and calls Open before it reads or sets values. Entries go to model 1, Apply sends
// them to the drive, and Revert brings model 0's values back. WrittenCodes lists the parameters
// written since the calls were last cleared.
class CommandLimiterEditorTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        m_previous = SetUserUnitsTranslation(&translation);
        // The fake answers what it was last given, as a drive holds it.
        fake->OnCall("SetParameterValueDouble", [this](const FakePellix::Call& call) {
            // The call text holds the code after the opening parenthesis and the value after the
            // first comma. The number parsers stop at the first character that does not fit, so
            // "(8,2.5)" makes 2.5 the answer for code 8.
            FakePellix::Answer answer;
            answer.real = std::stod(call.text.substr(call.text.find(',') + 1));
            fake->SetAnswer("GetParameterValueDouble", std::stoll(call.text.substr(call.text.find('(') + 1)), answer);
        });
        // The limiter class and the classes it needs exist first: they read
        // the server's values into the models when they are made.
        Manager().EnsureTransfer(7);
        // Both models are set up alike, so a later difference between them comes from an edit and
        // not from the conversion.
        for (int index : {0, 1}) {
            // A loop rate of 10 kHz, 10 A rated peak current, a motor
            // encoder of 4000 counts per rev on both feedback slots.
            Model(index).GetPowerStage().GetPowerBoard().SetSwitchingFrequency(20000.0);
            Model(index).GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(10.0);
            AddMotorEncoder(Model(index), userunits_test::kRev);
            MakeTable(Model(index), 0, userunits_test::kRev, userunits_test::kRpm, userunits_test::kRev,
                      userunits_test::kRpm);
        }
    }
    // Puts the earlier translation back before the base fixture goes, so the global setting does
    // not keep pointing at this test's translation.
    void TearDown() override
    {
        SetUserUnitsTranslation(m_previous);
        EditorsFixture::TearDown();
    }

    // Both models' configuration commands the loop with the limiter mode.
    void GiveLimiter(int configuration, int loop, int mode)
    {
        for (int index : {0, 1}) {
            qvx_drive::CommandConfiguration* command =
                Model(index).GetControl().GetDriveConfiguration().GetConfiguration(configuration);
            // Loop and mode together decide the class of limiter: torque or velocity with first
            // difference gives a CurrentFDLimiter or VelocityFDLimiter, and position with
            // accel/decel a PositionSCLimiter.
            command->SetLoopKind(loop);
            command->SetLimiterMode(mode);
        }
    }
    // The cast is unchecked. GiveLimiter must have run for this configuration with the loop and
    // mode that belong to the requested class; a configuration without a limiter returns null.
    template <class Limiter>
    Limiter& LimiterOf(int model, int configuration)
    {
        return *static_cast<Limiter*>(
            Model(model).GetControl().GetDriveConfiguration().GetConfiguration(configuration)->GetLimiter());
    }
    // The editor receives plain pointers to the fixture's adapter and manager, so it must not
    // outlive the test.
    template <class Editor>
    std::unique_ptr<Editor> MakeLimiterEditor(int configuration)
    {
        return std::make_unique<Editor>(adapter.get(), &Manager(), configuration);
    }
    // Codes in the order of the calls, repeats included. They stand in the text as decimal
    // numbers: "(3604517" is read as 0x370025.
    std::vector<int> WrittenCodes()
    {
        std::vector<int> codes;
        for (const FakePellix::Call& call : fake->Calls()) {
            if (call.method == "WriteParameterToDrive")
                codes.push_back(std::stoi(call.text.substr(call.text.find('(') + 1)));
        }
        return codes;
    }

private:
    CUserUnitsTranslation* m_previous = nullptr;
};

// Asks the editors without opening them and without any limiter in the models: labels, units and
// codes depend on the field and the configuration alone.
TEST_F(CommandLimiterEditorTest, EachEditorsFieldsLabelsUnitsAndCodes)
{
    const std::string acceleration = translation.GetAccelerationUnitLabel();
    const std::string velocity = translation.GetVelocityUnitLabel();
    // An empty label would make a field with units look like one without, as the table expects ""
    // for those.
    ASSERT_FALSE(acceleration.empty());
    // One field's expected answers. The return value and the text are checked separately, since a
    // field can return true and leave the text alone. The codes belong to configuration 0 and 1,
    // and 0 means the field has no code.
    struct Row {
        int field;
        bool hasLabel;
        const char* label;  // null: the text stays as it was
        bool hasUnits;
        std::string units;
        int code0;
        int code1;
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CommandLimiterEditor>(int)> make;
        std::vector<Row> rows;
    };
    // The second configuration's codes lie 4 higher for the current and velocity editors
    // (0x37001A, 0x37001E) and 3 higher for position (0x370022, 0x370025). Velocity fields 2 and 3
    // run against the code order, 0x37001D before 0x37001C. The last row of each editor lies past
    // its coded fields.
    const Case cases[] = {
        {"current",
         [this](int c) { return MakeLimiterEditor<CurrentFDRLEditor>(c); },
         {{0, true, "Max. Positive Slope:", true, "A/s", 0x37001A, 0x37001E},
          {1, true, "Max. Negative Slope:", true, "A/s", 0x37001B, 0x37001F},
          {2, false, "", false, "", 0x37001A, 0x37001E},
          {3, false, "", false, "", 0x37001B, 0x37001F},
          {4, true, nullptr, true, "before", 0, 0}}},
        {"velocity",
         [this](int c) { return MakeLimiterEditor<VelocityFDRLEditor>(c); },
         {{0, true, "Max. Acceleration", true, acceleration, 0x37001A, 0x37001E},
          {1, true, "Max. Deceleration", true, acceleration, 0x37001B, 0x37001F},
          {2, true, "Max. Acceleration", true, acceleration, 0x37001D, 0x370021},
          {3, true, "Max. Deceleration", true, acceleration, 0x37001C, 0x370020},
          {4, true, nullptr, true, acceleration, 0, 0}}},
        {"position",
         [this](int c) { return MakeLimiterEditor<PositionSCLEditor>(c); },
         {{0, true, "Max. Velocity:", true, velocity, 0x370022, 0x370025},
          {1, true, "Max. Acceleration:", true, acceleration, 0x370023, 0x370026},
          {2, true, "Max. Deceleration:", true, acceleration, 0x370024, 0x370027},
          {3, false, "", false, "", 0, 0}}},
    };
    for (const Case& c : cases) {
        for (int configuration : {0, 1}) {
            auto editor = c.make(configuration);
            EXPECT_EQ(editor->GetTransferId(0), 7);
            EXPECT_TRUE(editor->Validate());
            EXPECT_FALSE(editor->Reload());
            EXPECT_FALSE(editor->Snapshot());
            for (const Row& row : c.rows) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(configuration) + " field " +
                             std::to_string(row.field));
                // The preset text tells a string left alone from one that was cleared: current
                // field 4 keeps "before", while field 2 returns false and empties it.
                std::string label = "before";
                std::string units = "before";
                EXPECT_EQ(editor->GetFieldLabel(row.field, label), row.hasLabel);
                EXPECT_EQ(label, row.label != nullptr ? std::string(row.label) : std::string("before"));
                EXPECT_EQ(editor->GetFieldUnits(row.field, units), row.hasUnits);
                EXPECT_EQ(units, row.units);
                EXPECT_EQ(editor->MapFieldToCode(row.field), configuration == 0 ? row.code0 : row.code1);
            }
        }
    }
}

TEST_F(CommandLimiterEditorTest, ACurrentLimiterShowsDriveUnitsAndRefusesWhatTheDriveCannotHold)
{
    GiveLimiter(0, qvx_drive::kLoopTorque, qvx_drive::kProfilerFirstDifference);
    auto editor = MakeLimiterEditor<CurrentFDRLEditor>(0);
    ASSERT_TRUE(editor->Open());
    // Current slopes are shown as the drive holds them, so both conversions must return the number
    // unchanged.
    EXPECT_EQ(editor->ToDisplay(0, 123.0), 123.0);
    EXPECT_EQ(editor->FromDisplay(1, 123.0), 123.0);
    ASSERT_TRUE(editor->SetDouble(0, 5000.0));
    // The entry lands in model 1. Model 0 keeps the drive's value, which the revert at the end
    // relies on.
    EXPECT_NEAR(LimiterOf<qvx_drive::CurrentFDLimiter>(1, 0).GetPositiveChangeLimit(), 5000.0, 1e-9);
    double shown = 0.0;
    ASSERT_TRUE(editor->GetDouble(0, shown));
    EXPECT_NEAR(shown, 5000.0, 0.01);
    // Fields 2 and 3 are neither read nor written.
    EXPECT_FALSE(editor->GetDouble(2, shown));
    EXPECT_FALSE(editor->SetDouble(2, 1.0));

    double minimum = 0.0;
    double maximum = 0.0;
    ASSERT_TRUE(editor->GetFieldRange(0, minimum, maximum));
    // Shows that 5000 was a legal entry and that twice the maximum really lies outside the range.
    ASSERT_GT(maximum, 5000.0);
    // NaN is a case of its own: it compares false with both limits, so a test for "below minimum
    // or above maximum" would let it through.
    for (double refused :
         {maximum * 2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(editor->SetDouble(0, refused));
        EXPECT_EQ(Error(*editor).rfind("Allowed range is ", 0), 0u);
        EXPECT_NEAR(LimiterOf<qvx_drive::CurrentFDLimiter>(1, 0).GetPositiveChangeLimit(), 5000.0, 1e-9);
    }

    // Revert: the drive's values over the edited ones.
    const double drive = LimiterOf<qvx_drive::CurrentFDLimiter>(0, 0).GetPositiveChangeLimit();
    // If the drive's value were 5000 too, the check after Revert would pass without anything being
    // reverted.
    ASSERT_NE(drive, 5000.0);
    EXPECT_TRUE(editor->Revert());
    EXPECT_EQ(LimiterOf<qvx_drive::CurrentFDLimiter>(1, 0).GetPositiveChangeLimit(), drive);
}

TEST_F(CommandLimiterEditorTest, APositionLimiterOfTheSecondConfigurationReadsAndWritesItsOwnCodes)
{
    GiveLimiter(1, qvx_drive::kLoopPosition, qvx_drive::kProfilerAccelDecel);
    auto editor = MakeLimiterEditor<PositionSCLEditor>(1);
    ASSERT_TRUE(editor->Open());
    // The display conversion: the working units' position quantity and the
    // user's units, one way and back.
    qvx_drive::UnitConversionTable* table = editor->GetUnitConversionTable();
    ASSERT_NE(table, nullptr);
    // What one drive unit of velocity is displayed as: 1.0 goes through the table into user units,
    // on to a drive position and from there to a velocity. The conversion is proportional, so 4000
    // units show as 4000 times this factor.
    const double factor = translation.PositionRateToVelocity(translation.ToDrivePosition(table->ToUserUnits(0, 1.0)));
    // A factor of 0 would turn the comparisons below into 0 against 0.
    ASSERT_GT(factor, 0.0);
    EXPECT_NEAR(editor->ToDisplay(0, 4000.0), 4000.0 * factor, 1e-9 * 4000.0 * factor);
    EXPECT_NEAR(editor->FromDisplay(0, editor->ToDisplay(0, 4000.0)), 4000.0, 1e-6);

    // Worked backwards: an entry of 100 times the factor must be stored as 100 drive units. The
    // two accelerations use the same factor with 50 and 60, so swapped fields would show.
    const double velocity = 100.0 * factor;
    ASSERT_TRUE(editor->SetDouble(0, velocity));
    EXPECT_NEAR(LimiterOf<qvx_drive::PositionSCLimiter>(1, 1).GetMaxVelocity(), 100.0, 1e-9);
    ASSERT_TRUE(editor->SetDouble(1, 50.0 * factor));
    ASSERT_TRUE(editor->SetDouble(2, 60.0 * factor));
    EXPECT_NEAR(LimiterOf<qvx_drive::PositionSCLimiter>(1, 1).GetMaxAcceleration(), 50.0, 1e-9);
    EXPECT_NEAR(LimiterOf<qvx_drive::PositionSCLimiter>(1, 1).GetMaxDeceleration(), 60.0, 1e-9);
    double shown = 0.0;
    ASSERT_TRUE(editor->GetDouble(0, shown));
    EXPECT_NEAR(shown, velocity, 1e-3 * velocity);
    // The position editor has three values, fields 0 to 2; the next one is refused.
    EXPECT_FALSE(editor->SetDouble(3, 1.0));
    // The first configuration's limiter (none here) is untouched.
    EXPECT_EQ(Model(1).GetControl().GetDriveConfiguration().GetConfiguration(0)->GetLimiter(), nullptr);

    // Leaves only the writes that Apply makes for the check below.
    fake->ClearCalls();
    EXPECT_TRUE(editor->Apply());
    // One write per changed field, with the second configuration's codes; the first configuration
    // would have given 0x370022 to 0x370024.
    EXPECT_EQ(WrittenCodes(), (std::vector<int>{0x370025, 0x370026, 0x370027}));
}

// Velocity values use index 1 of the conversion table, where the position test uses index 0.
TEST_F(CommandLimiterEditorTest, AVelocityLimiterConvertsThroughTheWorkingUnits)
{
    GiveLimiter(0, qvx_drive::kLoopVelocity, qvx_drive::kProfilerFirstDifference);
    auto editor = MakeLimiterEditor<VelocityFDRLEditor>(0);
    ASSERT_TRUE(editor->Open());
    qvx_drive::UnitConversionTable* table = editor->GetUnitConversionTable();
    ASSERT_NE(table, nullptr);
    // Compared exactly, because the editor is expected to do no more than call the same table
    // conversion.
    EXPECT_EQ(editor->ToDisplay(2, 10.0), table->ToUserUnits(1, 10.0));
    EXPECT_EQ(editor->FromDisplay(2, 10.0), table->FromUserUnits(1, 10.0));
    // Field 2 is the negative velocity's acceleration: rate 3.
    ASSERT_TRUE(editor->SetDouble(2, table->ToUserUnits(1, 25.0)));
    EXPECT_NEAR(LimiterOf<qvx_drive::VelocityFDLimiter>(1, 0).GetNegativeTargetPositiveChange(), 25.0, 1e-9);
    // Field 3 is the other rate for negative velocity. 25 and 35 differ, so exchanged fields would
    // be noticed.
    ASSERT_TRUE(editor->SetDouble(3, table->ToUserUnits(1, 35.0)));
    EXPECT_NEAR(LimiterOf<qvx_drive::VelocityFDLimiter>(1, 0).GetNegativeTargetNegativeChange(), 35.0, 1e-9);
    fake->ClearCalls();
    EXPECT_TRUE(editor->Apply());
    // Fields 0 and 1 were not edited and are not written. The order follows the fields, 2 then 3,
    // and not the numeric order of the codes.
    EXPECT_EQ(WrittenCodes(), (std::vector<int>{0x37001D, 0x37001C}));
}

}  // namespace

}  // namespace editors_test

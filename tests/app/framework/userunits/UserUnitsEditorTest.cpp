// The User Units editor on the real drive models and transfer 50 over the
// fake server.

#include "UserUnitsFixture.h"

#include <limits>
#include <string>
#include <utility>

#include <string>
#include <thread>
#include <vector>

#include "app/framework/userunits/UserUnitsEditor.h"
#include "app/model/transfer/TransferManager.h"

namespace userunits_test {
namespace {

using Field = UserUnitsEditor::Field;

// Opens an editor over the fixture's adapter and transfer manager for each test. Edits show up in
// Units(1), and Units(0) serves as the reference that Cancel and Apply are compared with. The
// small getters below also check that each read succeeds.
class EditorTest : public UserUnitsFixture {
protected:
    void SetUp() override
    {
        // The base runs first because the adapter and services used on the next line come from it.
        // The translation and the update callback are set before Open.
        UserUnitsFixture::SetUp();
        editor = std::make_unique<UserUnitsEditor>(adapter.get(), services.GetTransferManager());
        editor->SetTranslation(&translation);
        editor->SetUpdateAllDocuments([this] { ++documentUpdates; });
        ASSERT_TRUE(editor->Open());
        // The feedback arrives after the transfers read the drive's (empty)
        // configuration; the working units are read again on it.
        AddMotorEncoder(Model(0), kRev);
        AddMotorEncoder(Model(1), kRev);
        // Reading and then reverting transfer 50 must follow the two encoders, since the units
        // read during Open knew no feedback.
        services.GetTransferManager()->ReadTransfer(50, 0);
        services.GetTransferManager()->RevertTransfer(50);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // conversion table with a feedback calibration.
        ASSERT_NE(Units(1).GetConversionTable(), nullptr);
        ASSERT_NE(Table(1).GetCalibration(0), nullptr);
    }
    void TearDown() override
    {
        // The editor was given a raw pointer to the adapter, so it has to go before the base tears
        // the fixture down.
        editor.reset();
        UserUnitsFixture::TearDown();
    }

    double Double(int field)
    {
        // The odd start value makes an unwritten result stand out. The check is EXPECT because
        // ASSERT returns without a value and cannot be used in a function that returns one.
        double value = -999;
        EXPECT_TRUE(editor->GetDouble(field, value)) << field;
        return value;
    }
    int Enum(int field)
    {
        int value = -999;
        EXPECT_TRUE(editor->GetEnum(field, value)) << field;
        return value;
    }
    std::string String(int field)
    {
        std::string text;
        EXPECT_TRUE(editor->GetString(field, text)) << field;
        return text;
    }
    // Keeps the order of the entries, so comparing the result checks the order shown as well as
    // the texts.
    std::vector<std::string> EntryTexts(int field)
    {
        QVXDataEditor::EnumEntries entries;
        EXPECT_TRUE(editor->GetEnumEntries(field, entries));
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry.text);
        }
        return texts;
    }
    // Feedback in "rev" and "rpm", ratios 10:2 and 3:4, custom units on
    // with names and amounts.
    void EditEverything()
    {
        ASSERT_TRUE(editor->SetEnum(Field::kPositionFeedbackUnit, kRev));
        ASSERT_TRUE(editor->SetEnum(Field::kVelocityFeedbackUnit, kRpm));
        // The amounts are all different, from 2 to 8 and 10, so a value that lands in the wrong
        // field shows up in the tests that read them back.
        ASSERT_TRUE(editor->SetDouble(Field::kPositionFeedbackAmount, 10));
        ASSERT_TRUE(editor->SetDouble(Field::kPositionLoadAmount, 2));
        ASSERT_TRUE(editor->SetDouble(Field::kVelocityFeedbackAmount, 3));
        ASSERT_TRUE(editor->SetDouble(Field::kVelocityLoadAmount, 4));
        ASSERT_TRUE(editor->SetEnum(Field::kCustomUnits, 1));
        ASSERT_TRUE(editor->SetDouble(Field::kPositionCustomLoadAmount, 5));
        ASSERT_TRUE(editor->SetDouble(Field::kPositionCustomAmount, 6));
        ASSERT_TRUE(editor->SetString(Field::kPositionCustomName, "turn"));
        ASSERT_TRUE(editor->SetDouble(Field::kVelocityCustomLoadAmount, 7));
        ASSERT_TRUE(editor->SetDouble(Field::kVelocityCustomAmount, 8));
        ASSERT_TRUE(editor->SetString(Field::kVelocityCustomName, "turn/min"));
    }

    std::unique_ptr<UserUnitsEditor> editor;
    // Counts calls of the update callback, which tells whether Apply notified the documents and
    // how often.
    int documentUpdates = 0;
};

TEST_F(EditorTest, RotaryToLinearKeepsTheFeedbackUnitsAndResetsTheRest)
{
    EditEverything();
    // The switch only means something when the load starts as rotary, kind 0.
    ASSERT_EQ(Enum(Field::kLoadKind), 0);
    ASSERT_TRUE(editor->SetEnum(Field::kLoadKind, 1));
    EXPECT_EQ(Enum(Field::kLoadKind), 1);
    EXPECT_EQ(Enum(Field::kPositionFeedbackUnit), kRev);
    EXPECT_EQ(Enum(Field::kVelocityFeedbackUnit), kRpm);
    EXPECT_EQ(Enum(Field::kPositionLoadUnit), kMetre);
    EXPECT_EQ(Enum(Field::kVelocityLoadUnit), kMetrePerSecond);
    // These are the eight amount fields. The feedback amounts return to 1 too, although the
    // feedback units are kept.
    for (int field : {3, 5, 8, 10, 12, 13, 15, 16}) {
        EXPECT_EQ(Double(field), 1) << field;
    }
    EXPECT_EQ(Enum(Field::kCustomUnits), 0);
    // The new table carries the feedback calibrations: 4000 counts per rev.
    ASSERT_NE(Table(1).GetCalibration(0), nullptr);
    // 4000 counts must come out as 1 revolution; the tolerance allows for floating-point rounding.
    EXPECT_NEAR(Table(1).GetCalibration(0)->Apply(4000, 0), 1, 1e-12);
}

TEST_F(EditorTest, SelectingTheCurrentKindChangesNothing)
{
    EditEverything();
    // The address shows whether the table was rebuilt: selecting the kind already set must keep
    // the same object, not make an equal one.
    const qvx_drive::UnitConversionTable* before = Units(1).GetConversionTable();
    ASSERT_TRUE(editor->SetEnum(Field::kLoadKind, 0));
    EXPECT_EQ(Units(1).GetConversionTable(), before);
    EXPECT_EQ(Double(Field::kPositionFeedbackAmount), 10);
    EXPECT_EQ(Double(Field::kVelocityLoadAmount), 4);
    EXPECT_EQ(String(Field::kPositionCustomName), "turn");
    EXPECT_EQ(Enum(Field::kCustomUnits), 1);
}

TEST_F(EditorTest, TheTorqueFieldFollowsTheMotorKind)
{
    services.GetTransferManager()->EnsureTransfer(26);
    // The motor flag is set on model 0, and the torque list must follow it at the next request,
    // without reopening the editor.
    Model(0).GetPowerStage().GetMotor().SetLinear(1);
    EXPECT_EQ(EntryTexts(Field::kTorqueUnit), (std::vector<std::string>{"Newton", "lb", "oz"}));
    Model(0).GetPowerStage().GetMotor().SetLinear(0);
    EXPECT_EQ(EntryTexts(Field::kTorqueUnit), (std::vector<std::string>{"N-m", "lb-ft", "lb-in", "oz-in"}));
    // The degree sign and the letter are separate literals because a hexadecimal escape takes
    // every hex digit after it: in "\xB0C" the C would become part of the number.
    EXPECT_EQ(EntryTexts(Field::kTemperatureUnit), (std::vector<std::string>{"\xB0"
                                                                             "C",
                                                                             "\xB0"
                                                                             "F",
                                                                             "K"}));
    EXPECT_EQ(EntryTexts(Field::kLoadKind), (std::vector<std::string>{"Rotary", "Linear"}));
    QVXDataEditor::EnumEntries none;
    // An amount field has no list to choose from, so the call reports false and leaves the list
    // empty.
    EXPECT_FALSE(editor->GetEnumEntries(Field::kPositionFeedbackAmount, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(EditorTest, CustomFieldsFollowTheFlagAndKeepTheirValues)
{
    EditEverything();
    // Fields 12 to 17 are the custom amounts and names. Only these follow the flag; the loop over
    // 0 to 11 shows that the others stay enabled.
    for (int field = 12; field <= 17; ++field) {
        EXPECT_TRUE(editor->IsFieldEnabled(field)) << field;
    }
    ASSERT_TRUE(editor->ChangeEnum(Field::kCustomUnits, 0));
    for (int field = 0; field < 12; ++field) {
        EXPECT_TRUE(editor->IsFieldEnabled(field)) << field;
    }
    for (int field = 12; field <= 17; ++field) {
        EXPECT_FALSE(editor->IsFieldEnabled(field)) << field;
    }
    ASSERT_TRUE(editor->ChangeEnum(Field::kCustomUnits, 1));
    // The values entered before the flag was cleared must come back, so switching custom units off
    // disables the fields without resetting them.
    EXPECT_EQ(Double(Field::kPositionCustomLoadAmount), 5);
    EXPECT_EQ(Double(Field::kPositionCustomAmount), 6);
    EXPECT_EQ(String(Field::kPositionCustomName), "turn");
    EXPECT_EQ(Double(Field::kVelocityCustomLoadAmount), 7);
    EXPECT_EQ(Double(Field::kVelocityCustomAmount), 8);
    EXPECT_EQ(String(Field::kVelocityCustomName), "turn/min");
}

TEST_F(EditorTest, AmountsAboveZeroAreTakenAndOthersRefusedWithTheFieldNamed)
{
    // The order matters: 1e9 comes last, so each field holds it when the refused amounts are tried
    // below, and an unchanged field is recognised by that value.
    for (double amount : {0.25, 1e9}) {
        for (int field : {3, 5, 8, 10, 12, 13, 15, 16}) {
            EXPECT_TRUE(editor->SetDouble(field, amount)) << field;
            EXPECT_EQ(Double(field), amount) << field;
        }
    }
    const std::pair<int, const char*> names[] = {
        {3, "Position feedback amount"},     {5, "Velocity feedback amount"},     {8, "Position load amount"},
        {10, "Velocity load amount"},        {12, "Custom position load amount"}, {13, "Custom position amount"},
        {15, "Custom velocity load amount"}, {16, "Custom velocity amount"},
    };
    // NaN is here because each ordered comparison with it is false, so a test for "less than or
    // equal to 0" alone would let it through. Positive infinity is refused as well, with the same
    // message, although it is greater than 0.
    for (double amount : {0.0, -2.5, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity()}) {
        for (const auto& [field, name] : names) {
            SCOPED_TRACE(field);
            EXPECT_FALSE(editor->SetDouble(field, amount)) << amount;
            EXPECT_EQ(Double(field), 1e9);
            std::string error;
            // Read after each refusal, so the message must name the field refused just now and not
            // an earlier one.
            editor->TakeError(error);
            EXPECT_EQ(error, std::string(name) + " must be greater than 0.");
        }
    }
    // The custom units flag is an enum field, so a number is refused here even though 1 is a valid
    // amount elsewhere.
    EXPECT_FALSE(editor->SetDouble(Field::kCustomUnits, 1));
}

TEST_F(EditorTest, UnitFieldsAndTheirLabels)
{
    ASSERT_TRUE(editor->SetEnum(Field::kPositionLoadUnit, kRev));
    ASSERT_TRUE(editor->SetEnum(Field::kVelocityLoadUnit, kRps));
    std::string text;
    EXPECT_TRUE(editor->GetFieldUnits(Field::kPositionLoadUnit, text));
    EXPECT_EQ(text, "rev");
    EXPECT_TRUE(editor->GetFieldUnits(Field::kVelocityLoadUnit, text));
    EXPECT_EQ(text, "rps");
    EXPECT_FALSE(editor->GetFieldUnits(Field::kPositionFeedbackAmount, text));
    // The text still held "rps" from the call before, so a field without a unit must clear it as
    // well as report false.
    EXPECT_EQ(text, "");
    ASSERT_TRUE(editor->SetEnum(Field::kTemperatureUnit, kKelvin));
    EXPECT_EQ(Enum(Field::kTemperatureUnit), kKelvin);
    // A unit that is no temperature is ignored.
    ASSERT_TRUE(editor->SetEnum(Field::kTemperatureUnit, kRev));
    // The setter reports success even for the ignored unit, so only reading the field back shows
    // that Kelvin was kept.
    EXPECT_EQ(Enum(Field::kTemperatureUnit), kKelvin);
    ASSERT_TRUE(editor->SetEnum(Field::kTorqueUnit, kOunceInch));
    EXPECT_EQ(Enum(Field::kTorqueUnit), kOunceInch);
    EXPECT_EQ(editor->GetTransferId(3), 50);
}

TEST_F(EditorTest, CancelRevertsTheEditedModel)
{
    ASSERT_TRUE(Units(1).Equals(Units(0)));
    EditEverything();
    ASSERT_TRUE(editor->SetEnum(Field::kLoadKind, 1));
    // Shows that the edits really made the models differ; otherwise the equality after Cancel
    // would prove nothing.
    ASSERT_FALSE(Units(1).Equals(Units(0)));
    // Drops the calls recorded so far, so the count of writes below covers Cancel alone.
    fake->ClearCalls();
    editor->Cancel();
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    EXPECT_EQ(fake->CountCalls("WriteParameterToDrive"), 0u);
}

TEST_F(EditorTest, ApplyWritesTheBlockUnderTheLockAndReinitialises)
{
    // Sets the fake drive's scaling answers before Apply; the 0.75 is expected back as the torque
    // constant once the translation has read them again.
    AnswerScaling(0.75, 0x0201);
    EditEverything();
    int heldByAnother = 0;
    fake->OnCall("WriteParameterToDrive", [&](const FakePellix::Call&) {
        // The attempt comes from a second thread because the thread that holds a lock cannot use
        // its own attempt to show that others are kept out. The counter rises by 1 when the lock
        // is refused.
        std::thread other([&] { heldByAnother += translation.TryLock().owns_lock() ? 0 : 1; });
        // Joining inside the callback finishes the attempt before the write returns, while Apply
        // is still in progress, and lets the counter be read later without a lock.
        other.join();
    });
    fake->ClearCalls();
    EXPECT_TRUE(editor->Apply());
    // One block write of the user-units block, while the translation was
    // locked against other threads.
    EXPECT_EQ(fake->CallTexts({"WriteParameterToDrive"}),
              (std::vector<std::string>{PellixCall("WriteParameterToDrive", 0x401D0000)}));
    // One write with the lock refused gives 1; 0 would mean that the translation was free during
    // the write.
    EXPECT_EQ(heldByAnother, 1);
    // The translation read the drive's scaling again, and the edited model
    // was replaced by what the drive holds now.
    EXPECT_EQ(translation.InitializeCalls(), 1);
    EXPECT_FLOAT_EQ(translation.GetTorqueConstant(), 0.75f);
    EXPECT_TRUE(Units(1).Equals(Units(0)));
    EXPECT_EQ(documentUpdates, 1);
    // Apply must have released the lock by the time it returns.
    EXPECT_TRUE(translation.TryLock().owns_lock());
}

TEST_F(EditorTest, AFailedReinitialisationIsReported)
{
    // Makes the drive's float reads fail, so the scaling cannot be read again and Apply must
    // report false with an error text. The documents are still updated once.
    fake->Fail("GetParameterValueFloat", E_FAIL);
    EXPECT_FALSE(editor->Apply());
    std::string error;
    editor->GetError(error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(documentUpdates, 1);
}

}  // namespace
}  // namespace userunits_test

// The auxiliary encoder's and a high-speed capture's editors on the real
// models and transfers over the fake server: the device found again on
// every call (and read when missing), the unit lists by type, the index
// check box by the board's signals, a capture's validity and its captured
// value for display.

#include "EditorsFixture.h"

#include <numbers>

#include "app/editors/AuxFeedbackDeviceEditor.h"
#include "app/editors/CaptureEditor.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/Encoder.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/MonitoringSection.h"
#include "app/model/SignalSettings.h"

namespace editors_test {
namespace {

using Aux = AuxFeedbackDeviceEditor;

class FeedbackEditorsTest : public EditorsFixture {
protected:
    void SetUp() override
    {
        EditorsFixture::SetUp();
        // The transfers first: making them reads the models (and the board)
        // from the server again.
        for (int cls : {8, 13, 31, 3, 6})
            Manager().EnsureTransfer(cls);
    }
    // The board's signals in both models (the server's board has none).
    void GiveSignals()
    {
        qvx_drive::test::GiveEverySignal(Model(0).GetControlBoard().GetBoard());
        qvx_drive::test::GiveEverySignal(Model(1).GetControlBoard().GetBoard());
    }
    void Answer(const char* method, int code, double value)
    {
        FakePellix::Answer answer;
        answer.value = static_cast<int64_t>(value);
        answer.real = value;
        fake->SetAnswer(method, code, answer);
    }
};

TEST_F(FeedbackEditorsTest, TheAuxiliaryEncoderIsReadWhenMissingAndItsUnitsFollowItsType)
{
    // The drive's auxiliary encoder: 4000 edges (1000 lines) per revolution,
    // index used; it is the position feedback of the edited model only now.
    GiveSignals();
    Answer("GetParameterValueInt", 0x240023, 0);
    Answer("GetParameterValueDouble", 0x240024, 4000.0);
    Answer("GetParameterValueInt", 0x240027, 1);
    Model(1).GetControl().GetDriveConfiguration().SetSource(
        qvx_drive::kSlotPositionFeedback, qvx_drive::ControlSource(qvx_drive::kSourceAuxiliaryEncoder, 0));
    auto editor = Make<Aux>();
    ASSERT_EQ(editor->FindDevice(), nullptr);
    ASSERT_TRUE(editor->Open()) << "Open reads class 3 into the edited model";
    ASSERT_NE(editor->FindDevice(), nullptr);
    EXPECT_EQ(Enum(*editor, Aux::kType), Aux::kRotary);
    EXPECT_EQ(Double(*editor, Aux::kResolution), 1000.0);
    EXPECT_EQ(Enum(*editor, Aux::kIndexEnabled), 1);
    EXPECT_EQ(EntryTexts(*editor, Aux::kScale), (std::vector<std::string>{"Lines/rev"}));
    EXPECT_EQ(EntryTexts(*editor, Aux::kType), (std::vector<std::string>{"Rotary", "Linear"}));
    EXPECT_EQ(EntryTexts(*editor, Aux::kIndexActivation), (std::vector<std::string>{"Inverted", "Standard"}));

    // Linear: millimetres and the other length units; the lines stay.
    ASSERT_TRUE(editor->SetEnum(Aux::kType, Aux::kLinear));
    EXPECT_EQ(Enum(*editor, Aux::kType), Aux::kLinear);
    EXPECT_EQ(Enum(*editor, Aux::kScale), 14);
    const std::vector<std::string> linear = EntryTexts(*editor, Aux::kScale);
    EXPECT_GT(linear.size(), 1u);
    EXPECT_NE(std::find(linear.begin(), linear.end(), "Lines/mm"), linear.end());
    EXPECT_EQ(std::find(linear.begin(), linear.end(), "Lines/rev"), linear.end());
    EXPECT_EQ(Double(*editor, Aux::kResolution), 1000.0);

    // A fractional line count, the index off, the activation inverted; a
    // negative count is refused with the range text.
    ASSERT_TRUE(editor->SetDouble(Aux::kResolution, 1000.5));
    EXPECT_EQ(Double(*editor, Aux::kResolution), 1000.5);
    EXPECT_FALSE(editor->SetDouble(Aux::kResolution, -1.0));
    EXPECT_EQ(Error(*editor).rfind("Allowed range is ", 0), 0u);
    EXPECT_EQ(Double(*editor, Aux::kResolution), 1000.5);
    ASSERT_TRUE(editor->SetEnum(Aux::kIndexEnabled, 0));
    EXPECT_EQ(Enum(*editor, Aux::kIndexEnabled), 0);
    ASSERT_TRUE(editor->SetEnum(Aux::kIndexActivation, 0));
    EXPECT_EQ(Enum(*editor, Aux::kIndexActivation), 0);
    EXPECT_EQ(editor->MapFieldToCode(Aux::kResolution), 0x240024);
    EXPECT_EQ(editor->MapFieldToCode(Aux::kType), 0);

    // Cancel: the drive values (none) over the edits; the device is gone
    // and every getter fails.
    editor->Cancel();
    int value = 0;
    EXPECT_FALSE(editor->GetEnum(Aux::kType, value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(editor->SetEnum(Aux::kType, Aux::kRotary));
}

TEST_F(FeedbackEditorsTest, TheIndexCheckBoxNeedsTheAuxiliaryIndexSignal)
{
    // A board without the auxiliary encoder's index input: the models of
    // another adapter on the same server, whose board the server left bare.
    {
        kv_drive::COMDriveAdapter bare(pellix.p, nullptr, &clock);
        {
            Aux editor(&bare, kv_drive::GetTransferManager(&bare));
            editor.Open();
            ASSERT_EQ(qvx_drive::GetDriveModel(&bare, 1)->GetControlBoard().GetBoard().FindSignal(11, 1), nullptr);
            EXPECT_FALSE(editor.IsFieldEnabled(Aux::kIndexEnabled));
            EXPECT_TRUE(editor.IsFieldEnabled(Aux::kResolution));
        }
        kv_drive::ReleaseTransferManager(&bare);
        qvx_drive::ReleaseDriveModels(&bare);
    }
    // One with it.
    GiveSignals();
    auto editor = Make<Aux>();
    ASSERT_NE(Model(1).GetControlBoard().GetBoard().FindSignal(11, 1), nullptr);
    EXPECT_TRUE(editor->IsFieldEnabled(Aux::kIndexEnabled));
    EXPECT_TRUE(editor->IsFieldEnabled(Aux::kType));
}

TEST_F(FeedbackEditorsTest, ACaptureNeedsASignalAndAnEdgeAndShowsAnglesInDegrees)
{
    GiveSignals();
    Model(1).GetMonitoring().GetSignals().CreateEntries();
    auto device = qvx_drive::CreateDevice(qvx_drive::kDeviceHighSpeedCapture, 0, 0, Model(1));
    ASSERT_NE(device, nullptr);
    Model(1).GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
    CaptureEditor editor(adapter.get(), &Manager(), 0);
    editor.SetUserUnitsTranslation(&translation);
    ASSERT_TRUE(editor.Open());
    qvx_drive::HighSpeedCapture* capture = editor.FindDevice();
    ASSERT_NE(capture, nullptr);

    // Without a signal, or without an edge: invalid.
    EXPECT_EQ(Enum(editor, CaptureEditor::kCapturedSignal), 0);
    ASSERT_TRUE(editor.SetEnum(CaptureEditor::kTriggerEdge, 1));
    EXPECT_FALSE(editor.Validate());
    // A signal of the catalog whose kind is an angle.
    SignalInfo* angle = nullptr;
    for (int category = 1; category < SignalCategoryCount && angle == nullptr; ++category) {
        for (SignalInfo& signal : SignalCategories::GetSignals(category)) {
            if (signal.id > 0 && signal.id < qvx_drive::SignalSettings::kEntryCount) {
                angle = &signal;
                break;
            }
        }
    }
    ASSERT_NE(angle, nullptr);
    const int32_t kind = angle->kind;
    angle->kind = 1;
    ASSERT_TRUE(editor.SetEnum(CaptureEditor::kCapturedSignal, angle->id));
    EXPECT_EQ(Enum(editor, CaptureEditor::kCapturedSignal), angle->id);
    EXPECT_TRUE(editor.Validate());
    ASSERT_TRUE(editor.SetEnum(CaptureEditor::kTriggerEdge, 0));
    EXPECT_FALSE(editor.Validate());
    ASSERT_TRUE(editor.SetEnum(CaptureEditor::kTriggerEdge, 3));
    ASSERT_TRUE(editor.SetEnum(CaptureEditor::kTriggerMode, 1));
    EXPECT_EQ(Enum(editor, CaptureEditor::kTriggerEdge), 3);
    EXPECT_EQ(Enum(editor, CaptureEditor::kTriggerMode), 1);
    EXPECT_EQ(EntryTexts(editor, CaptureEditor::kTriggerEdge), (std::vector<std::string>{"Rising", "Falling", "Both"}));
    EXPECT_EQ(EntryTexts(editor, CaptureEditor::kTriggerMode), (std::vector<std::string>{"Single", "Continuous"}));

    // π radians captured show as 180 degrees; the raw count as it came.
    capture->SetCapturedValue(std::numbers::pi);
    capture->SetCapturedRawValue(12345);
    EXPECT_NEAR(Double(editor, CaptureEditor::kDisplayValue), 180.0, 1e-9);
    EXPECT_EQ(Int(editor, CaptureEditor::kCapturedValue), 12345);
    // Another kind passes the value through.
    angle->kind = 0;
    EXPECT_NEAR(Double(editor, CaptureEditor::kDisplayValue), std::numbers::pi, 1e-12);
    angle->kind = kind;

    std::string text;
    EXPECT_TRUE(editor.GetFieldLabel(CaptureEditor::kCapturedValue, text));
    EXPECT_EQ(text, "Captured Value");
    EXPECT_FALSE(editor.GetFieldLabel(CaptureEditor::kDisplayValue, text));
    EXPECT_EQ(editor.GetTransferId(CaptureEditor::kTriggerEdge), 6);
    EXPECT_EQ(editor.MapFieldToCode(CaptureEditor::kTriggerMode), CaptureEditor::kTriggerMode);
}

}  // namespace
}  // namespace editors_test

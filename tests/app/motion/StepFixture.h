#pragma once
// What the step editor tests share: a context with chosen input and output
// counts and a chosen position scale and factor, and a motion cache built
// for each case with the sequence editor's own step factory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/model/motion/Action.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepLabel.h"
#include "app/motion/ActionEditor.h"

namespace motion_test {

class FakeStepContext : public kv_ii::IStepEditorContext {
public:
    int inputs = 4;
    int outputs = 2;
    double scale = 1.0;
    // User position units per drive position unit.
    double factor = 1.0;

    int GetInputCount() override { return inputs; }
    int GetOutputCount() override { return outputs; }
    double GetPositionScale() override { return scale; }
    double ToUserPosition(double value) override { return value * factor; }
    double FromUserPosition(double value) override { return value / factor; }
};

// The palette's steps: (category, kind) and the factory's two arguments.
struct PaletteStep {
    uint32_t category;
    uint32_t kind;
    std::pair<int32_t, int32_t> arguments;
};
inline constexpr PaletteStep kStartStep{1, 6, {0, 0}};
inline constexpr PaletteStep kEndStep{1, 7, {0, 0}};
inline constexpr PaletteStep kLabelStep{1, 9, {0, 0}};
inline constexpr PaletteStep kJumpStep{1, 10, {0, 0}};
inline constexpr PaletteStep kWaitInputStep{1, 12, {0, 0}};
inline constexpr PaletteStep kWaitUserBitStep{1, 12, {0, 2}};
inline constexpr PaletteStep kWaitEventStep{1, 12, {0, 3}};
inline constexpr PaletteStep kWaitValueStep{1, 13, {0, 0}};
inline constexpr PaletteStep kWaitTimeStep{1, 14, {0, 0}};
inline constexpr PaletteStep kTestInputStep{1, 16, {0, 0}};
inline constexpr PaletteStep kTestEventStep{1, 16, {0, 3}};
inline constexpr PaletteStep kTestLogicBitStep{1, 16, {1, 1}};
inline constexpr PaletteStep kOutputStep{2, 24, {0, 0}};
inline constexpr PaletteStep kLogicBitStep{2, 24, {0, 1}};

class StepFixture : public ::testing::Test {
protected:
    qvx_drive::Sequence* Sequence(int number) { return cache.GetSequence(1, number); }
    // Appends a new palette step to the sequence; its action.
    qvx_drive::Action* Append(qvx_drive::Sequence* sequence, const PaletteStep& step)
    {
        std::unique_ptr<qvx_drive::Step> made = qvx_drive::CreateSequenceStep(step.category, step.kind, step.arguments);
        auto* actionStep = dynamic_cast<qvx_drive::ActionStep*>(made.get());
        EXPECT_NE(actionStep, nullptr);
        sequence->AppendStep(std::move(made));
        return actionStep != nullptr ? actionStep->GetAction() : nullptr;
    }
    template <class ActionClass>
    ActionClass* Add(qvx_drive::Sequence* sequence, const PaletteStep& step)
    {
        return dynamic_cast<ActionClass*>(Append(sequence, step));
    }
    // A label step with the text (none for an empty text).
    qvx_drive::Step* AddLabel(qvx_drive::Sequence* sequence, const std::string& text)
    {
        Add<qvx_drive::StepLabel>(sequence, kLabelStep)->SetLabelName(text);
        return sequence->GetStep(sequence->GetStepCount() - 1);
    }
    // The editor of the sequence's last step, in its context.
    std::unique_ptr<kv_ii::ActionEditor> EditorOf(qvx_drive::Sequence* sequence)
    {
        auto* step = dynamic_cast<qvx_drive::ActionStep*>(sequence->GetStep(sequence->GetStepCount() - 1));
        std::unique_ptr<kv_ii::ActionEditor> editor = kv_ii::CreateActionEditor(step->GetAction(), &context);
        if (editor) {
            editor->SetContext(&cache, 1, sequence);
        }
        return editor;
    }
    static std::string StepText(kv_ii::ActionEditor& editor)
    {
        std::string text;
        editor.GetStepText(text);
        return text;
    }
    static std::vector<std::string> EntryTexts(kv_ii::ActionEditor& editor, int field)
    {
        QVXDataEditor::EnumEntries entries;
        editor.GetEnumEntries(field, entries);
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry.text);
        }
        return texts;
    }
    static std::vector<int> EntryValues(kv_ii::ActionEditor& editor, int field)
    {
        QVXDataEditor::EnumEntries entries;
        editor.GetEnumEntries(field, entries);
        std::vector<int> values;
        for (const auto& entry : entries) {
            values.push_back(entry.value);
        }
        return values;
    }
    static std::string Error(kv_ii::ActionEditor& editor)
    {
        std::string text;
        editor.TakeError(text);
        return text;
    }

    FakeStepContext context;
    qvx_drive::MotionCache cache;
};

}  // namespace motion_test

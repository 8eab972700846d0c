// The step editors without windows, against a motion cache built for each
// case and a fake context: the factory, the names, the subscribers, the
// target lists, the change path and every editor family.

#include "app/motion/StepEditors.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "../framework/editing/EditingFixture.h"
#include "StepFixture.h"
#include "app/events/IoFunctionCatalog.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/DataCompare.h"
#include "app/model/motion/Home.h"
#include "app/model/motion/ModifyDynamics.h"
#include "app/model/motion/ParamSelect.h"
#include "app/model/motion/RegUnary.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqEnd.h"
#include "app/model/motion/SeqHalt.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/Stop.h"
#include "app/model/motion/WaitTime.h"
#include "app/motion/StepTypeNames.h"

using motion_test::StepFixture;
using namespace motion_test;
using kv_ii::ActionEditor;

namespace {

// An action of any kind code, for the kinds no model class has.
class RawAction : public qvx_drive::Action {
public:
    // The code goes straight to the base class, so a test can present the factory with a kind code
    // without needing a model class for it.
    explicit RawAction(uint32_t kind) : Action(kind) {}
    // Validity is fixed at true, so the editor a raw action gets in these tests cannot depend on
    // its being incomplete.
    bool IsValid() const override { return true; }
};

// Keeps the pointers in order of arrival instead of just a count, so a test can check how many
// updates came and for which action. A null update is stored like any other, which the test of the
// editor's end relies on.
class RecordingSubscriber : public kv_ii::IActionSubscriber {
public:
    void Update(qvx_drive::Action* action) override { updates.push_back(action); }
    std::vector<qvx_drive::Action*> updates;
};

using StepEditorsTest = StepFixture;

// Runs the factory over a table of freshly made actions and checks the exact editor class and its
// template id. The kind alone is not enough for the bit steps: the same action class leads to
// different editors, or to none, depending on its bit set or source.
TEST_F(StepEditorsTest, TheFactoryPicksTheEditorByKindAndSource)
{
    struct Row {
        // A function instead of a finished action, so each row gets a new object inside the loop
        // and no setting carries over from one row to the next.
        std::function<std::unique_ptr<qvx_drive::Action>()> make;
        const std::type_info* editor;  // null: no editor
        int templateId;
    };
    auto wait = [](uint32_t set) {
        auto action = std::make_unique<qvx_drive::BitSetWait>();
        action->SetBitSet(set);
        return action;
    };
    // Sets source A and leaves source B as constructed; testB does the reverse. The two are not
    // interchangeable: source 1 in B gives the logic bit editor, while source 1 in A gives none.
    auto testA = [](uint32_t source) {
        auto action = std::make_unique<qvx_drive::BitSetTest>();
        action->SetSourceA(source);
        return action;
    };
    auto testB = [](uint32_t source) {
        auto action = std::make_unique<qvx_drive::BitSetTest>();
        action->SetSourceB(source);
        return action;
    };
    auto unary = [](uint32_t set) {
        auto action = std::make_unique<qvx_drive::BitSetUnary>();
        action->SetBitSet(set);
        return action;
    };
    // The null rows matter as much as the others. A BitSetWait whose set was never chosen must not
    // pass for an input wait, and raw kind 2 gets no editor, while raw kind 40 falls back to the
    // plain ActionEditor with template 143.
    const Row rows[] = {
        {[] { return std::make_unique<qvx_drive::SeqStart>(); }, &typeid(kv_ii::SeqStartEditor), 142},
        {[] { return std::make_unique<qvx_drive::StepLabel>(); }, &typeid(kv_ii::StepLabelEditor), 144},
        {[] { return std::make_unique<qvx_drive::StepJump>(); }, &typeid(kv_ii::StepJumpEditor), 145},
        {[&] { return wait(0); }, &typeid(kv_ii::WaitInputEditor), 139},
        {[&] { return wait(2); }, &typeid(kv_ii::WaitUserBitEditor), 809},
        {[&] { return wait(3); }, &typeid(kv_ii::WaitEventEditor), 810},
        {[&] { return wait(1); }, nullptr, 0},
        {[&] { return std::make_unique<qvx_drive::BitSetWait>(); }, nullptr, 0},
        {[] { return std::make_unique<qvx_drive::RegisterWait>(); }, &typeid(kv_ii::WaitValueEditor), 1053},
        {[] { return std::make_unique<qvx_drive::WaitTime>(); }, &typeid(kv_ii::WaitTimeEditor), 138},
        {[&] { return testA(0); }, &typeid(kv_ii::TestInputEditor), 1054},
        {[&] { return testA(3); }, &typeid(kv_ii::TestEventEditor), 1063},
        {[&] { return testB(1); }, &typeid(kv_ii::TestLogicBitEditor), 1061},
        {[&] { return testA(1); }, nullptr, 0},
        {[&] { return testB(2); }, nullptr, 0},
        {[&] { return unary(0); }, &typeid(kv_ii::CtrlOutputEditor), 141},
        {[&] { return unary(1); }, &typeid(kv_ii::CtrlLogicBitEditor), 140},
        {[&] { return unary(2); }, nullptr, 0},
        {[] { return std::make_unique<RawAction>(2); }, nullptr, 0},
        {[] { return std::make_unique<qvx_drive::Home>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::Stop>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::SeqEnd>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::SeqHalt>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::RegUnary>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::ModifyDynamics>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<qvx_drive::ParamSelect>(); }, &typeid(ActionEditor), 143},
        {[] { return std::make_unique<RawAction>(40); }, &typeid(ActionEditor), 143},
    };
    int row = 0;
    for (const Row& r : rows) {
        // The action is declared before the editor that is given its raw pointer. Locals are
        // destroyed in reverse order, so the editor goes first and never outlives its action.
        std::unique_ptr<qvx_drive::Action> action = r.make();
        std::unique_ptr<ActionEditor> editor = kv_ii::CreateActionEditor(action.get(), &context);
        if (r.editor == nullptr) {
            EXPECT_EQ(editor, nullptr) << "row " << row;
        } else {
            // Fatal on purpose, because the next two checks dereference the editor.
            ASSERT_NE(editor, nullptr) << "row " << row;
            // typeid on the dereferenced pointer compares the dynamic type exactly. A dynamic_cast
            // would also accept a class derived from the expected one, and the rows expecting
            // plain ActionEditor would then prove nothing.
            EXPECT_EQ(typeid(*editor), *r.editor) << "row " << row;
            EXPECT_EQ(editor->GetTemplateId(), r.templateId) << "row " << row;
        }
        ++row;
    }
    EXPECT_EQ(kv_ii::CreateActionEditor(nullptr, &context), nullptr);
}

// The lookups report success through their return value, not through the text: setup kind 23 is
// found with an empty name, while kind 24 is not found and leaves an empty name too. A caller has
// to test the result to tell the two apart.
TEST_F(StepEditorsTest, StepTypeNamesAndFlags)
{
    struct Row {
        bool (*name)(int, std::string&, int*);
        int code;
        bool found;
        const char* text;
        int flag;
    };
    const Row rows[] = {
        {kv_ii::GetCategoryName, 0, true, "Motion", 5},
        {kv_ii::GetCategoryName, 1, true, "Sequence", 14},
        {kv_ii::GetCategoryName, 2, true, "Setup", 10},
        {kv_ii::GetCategoryName, 3, false, "", 0},
        {kv_ii::GetMotionKindName, 1, true, "Home", 0},
        {kv_ii::GetMotionKindName, 2, true, "Index", 0},
        {kv_ii::GetMotionKindName, 3, false, "", 0},
        {kv_ii::GetSequenceKindName, 6, true, "Start", 0},
        {kv_ii::GetSequenceKindName, 7, true, "End", 0},
        {kv_ii::GetSequenceKindName, 8, false, "", 0},
        {kv_ii::GetSequenceKindName, 9, true, "Label", 0},
        {kv_ii::GetSequenceKindName, 10, true, "Jump To", 0},
        {kv_ii::GetSequenceKindName, 11, true, "Wait For", 3},
        {kv_ii::GetSequenceKindName, 12, true, "Bit", 0},
        {kv_ii::GetSequenceKindName, 13, true, "Value", 0},
        {kv_ii::GetSequenceKindName, 14, true, "Time", 0},
        {kv_ii::GetSequenceKindName, 15, true, "If/Then", 3},
        {kv_ii::GetSequenceKindName, 16, false, "", 0},
        {kv_ii::GetSetupKindName, 23, true, "", 0},
        {kv_ii::GetSetupKindName, 27, true, "Parameter Set", 0},
        {kv_ii::GetSetupKindName, 24, false, "", 0},
    };
    for (const Row& r : rows) {
        // Both outputs start with values no row expects, so the rows with found == false also
        // prove that a failed lookup overwrites them, with an empty text and flag 0.
        std::string text = "stale";
        int flag = -1;
        EXPECT_EQ(r.name(r.code, text, &flag), r.found) << r.code;
        EXPECT_EQ(text, r.text) << r.code;
        EXPECT_EQ(flag, r.flag) << r.code;
    }
    std::string text;
    EXPECT_TRUE(kv_ii::GetSetClearTargetName(1, text));
    EXPECT_EQ(text, "Logic Bit");
    EXPECT_FALSE(kv_ii::GetSetClearTargetName(2, text));
    EXPECT_TRUE(kv_ii::GetBitSourceName(2, text));
    EXPECT_EQ(text, "User Bit");
    EXPECT_FALSE(kv_ii::GetBitSourceName(4, text));
    // The first argument picks the category table and the second the kind within it: category 1
    // with kind 15 gives the sequence name, category 0 with kind 1 the motion name. Category 3 has
    // no table, so kind 1 fails there although motion has a kind 1.
    EXPECT_TRUE(kv_ii::GetStepTypeName(1, 15, text));
    EXPECT_EQ(text, "If/Then");
    EXPECT_TRUE(kv_ii::GetStepTypeName(0, 1, text));
    EXPECT_EQ(text, "Home");
    EXPECT_FALSE(kv_ii::GetStepTypeName(3, 1, text));
}

TEST_F(StepEditorsTest, SequencesReadByNumberUnlessNamed)
{
    EXPECT_EQ(kv_ii::FormatSequenceName(*Sequence(0)), "Sequence 0");
    EXPECT_EQ(kv_ii::FormatSequenceName(*Sequence(15)), "Sequence 15");
    // A name replaces the numbered form completely; the number is not kept beside it.
    Sequence(3)->SetName("Fill");
    EXPECT_EQ(kv_ii::FormatSequenceName(*Sequence(3)), "Fill");
}

// The actions live on the stack here, so the editors work on them without owning them. Stop and
// SeqHalt yield an empty step text from the plain editor, while SeqEnd yields a word.
TEST_F(StepEditorsTest, StepsWithoutTheirOwnEditorReadByTheirKind)
{
    qvx_drive::Stop stop;
    qvx_drive::SeqHalt halt;
    qvx_drive::SeqEnd end;
    // The list type is spelled out because &stop and &halt have different pointer types, from
    // which a bare braced list could not deduce a common one.
    for (qvx_drive::Action* action : std::initializer_list<qvx_drive::Action*>{&stop, &halt}) {
        std::unique_ptr<ActionEditor> editor = kv_ii::CreateActionEditor(action, &context);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(typeid(*editor), typeid(ActionEditor));
        EXPECT_EQ(StepText(*editor), "");
    }
    std::unique_ptr<ActionEditor> editor = kv_ii::CreateActionEditor(&end, &context);
    EXPECT_EQ(StepText(*editor), "End");
    // The comment is field 0 of every editor; other fields fail.
    ASSERT_TRUE(editor->SetString(ActionEditor::kFieldComment, "stop here"));
    EXPECT_EQ(end.GetComment(), "stop here");
    std::string text;
    EXPECT_FALSE(editor->GetString(1, text));
    int value = 0;
    EXPECT_FALSE(editor->GetEnum(1, value));
}

// Follows one subscription from start to finish: an update on joining, one per accepted change
// however often the subscriber was added, and a last null update when the editor is destroyed.
TEST_F(StepEditorsTest, SubscribersHearOfChangesOnceEachAndOfTheEditorsEnd)
{
    qvx_drive::SeqEnd end;
    RecordingSubscriber first;
    RecordingSubscriber second;
    {
        // The editor sits in an inner scope so that its destructor has run before the checks
        // below, while the action and both subscribers are still alive.
        ActionEditor editor(&end, &context);
        editor.SetContext(&cache, 1, Sequence(0));
        editor.AddSubscriber(&first);
        editor.AddSubscriber(&second);
        EXPECT_EQ(second.updates, std::vector<qvx_drive::Action*>{&end}) << "one immediate update";
        // Adding the same subscriber again must not register it twice. The count stays at 2, and
        // the change below must reach it once, not twice.
        editor.AddSubscriber(&second);
        EXPECT_EQ(editor.GetSubscriberCount(), 2);
        // Joining has already produced updates, so the lists are emptied to leave just what the
        // change causes.
        first.updates.clear();
        second.updates.clear();

        ASSERT_TRUE(editor.ChangeString(ActionEditor::kFieldComment, "x"));
        EXPECT_EQ(first.updates, std::vector<qvx_drive::Action*>{&end});
        EXPECT_EQ(second.updates, std::vector<qvx_drive::Action*>{&end});

        editor.RemoveSubscriber(&first);
        // Cleared after the removal, so any entry found in this list later could only come from
        // the editor's destructor.
        first.updates.clear();
        second.updates.clear();
    }
    EXPECT_TRUE(first.updates.empty());
    // The farewell is a single Update with a null action. A subscriber must therefore accept null
    // and drop the action pointer it holds, and one that was removed earlier hears nothing.
    EXPECT_EQ(second.updates, std::vector<qvx_drive::Action*>{nullptr});
}

// Tracks one change through ChangeInt. A refused value must stop before any of the four receivers,
// and an accepted one must reach the window, the project mark, the cache's modified flag and the
// subscriber, once each where they are counted.
TEST_F(StepEditorsTest, AnAcceptedChangeReachesTheViewTheProjectTheCacheAndTheSubscribers)
{
    editing_test::RecordingServices services;
    editing_test::RecordingWindow view;
    RecordingSubscriber subscriber;
    auto* wait = Add<qvx_drive::WaitTime>(Sequence(0), kWaitTimeStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    editor->SetWindow(&view);
    editor->AddSubscriber(&subscriber);
    // AddSubscriber sends an update at once, which would otherwise be mistaken for the effect of
    // the refused change.
    subscriber.updates.clear();

    // A refused change reaches nobody.
    EXPECT_FALSE(editor->ChangeInt(kv_ii::WaitTimeEditor::kFieldTime, 0));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(services.projectMarks, 0);
    // This also shows that adding the step through the fixture leaves the flag unset, so the later
    // check speaks for the edit alone.
    EXPECT_FALSE(cache.IsModified());
    EXPECT_TRUE(subscriber.updates.empty());

    ASSERT_TRUE(editor->ChangeInt(kv_ii::WaitTimeEditor::kFieldTime, 500));
    // Comparing the whole vector proves that there was exactly one message, with parameters 1 and
    // 0.
    EXPECT_EQ(view.messages, (std::vector<editing_test::RecordingWindow::Message>{{WM_DATA_CHANGED, 1, 0}}));
    // Pins the message number itself. Both sides of a window message must agree on it, and WM_APP
    // is the start of the range Windows leaves to applications for private messages.
    EXPECT_EQ(WM_DATA_CHANGED, WM_APP + 9);
    EXPECT_EQ(services.projectMarks, 1);
    EXPECT_TRUE(cache.IsModified());
    EXPECT_EQ(subscriber.updates, std::vector<qvx_drive::Action*>{wait});
    EXPECT_EQ(StepText(*editor), "Wait For 500 msec");
}

// Each sequence in the setup stands for one rule. Sequences 0, 2 and 15 have steps and are listed,
// 1 is empty and dropped, and 5 is dropped because it is the one being edited, although it has
// steps as well.
TEST_F(StepEditorsTest, TheStartListHoldsOtherSequencesWithStepsAndTheLabelListValidLabels)
{
    Append(Sequence(0), kEndStep);
    Sequence(1);  // exists, empty
    Append(Sequence(2), kEndStep);
    Append(Sequence(15), kEndStep);
    qvx_drive::Sequence* edited = Sequence(5);
    Append(edited, kEndStep);
    qvx_drive::Step* loop = AddLabel(edited, "Loop");
    AddLabel(edited, "");  // not valid
    // A valid label, but in another sequence, so it must not show up in the label list of the
    // edited one.
    AddLabel(Sequence(2), "Elsewhere");
    // Added after "Loop" although it sorts before it, so the expected list shows that labels keep
    // the order of their steps.
    qvx_drive::Step* again = AddLabel(edited, "Again");
    Append(edited, kJumpStep);

    std::unique_ptr<ActionEditor> editor = EditorOf(edited);
    std::vector<qvx_drive::Sequence*> sequences;
    editor->BuildStartableSequences(sequences);
    EXPECT_EQ(sequences, (std::vector<qvx_drive::Sequence*>{Sequence(0), Sequence(2), Sequence(15)}));
    std::vector<qvx_drive::Step*> labels;
    editor->BuildLabelList(labels);
    EXPECT_EQ(labels, (std::vector<qvx_drive::Step*>{loop, again}));

    QVXDataEditor::EnumEntries entries;
    ActionEditor::FillLabelEntries(labels, entries);
    ASSERT_EQ(entries.size(), 2u);
    // An entry's value is its position in the list it was filled from, not a step or sequence
    // number. The same holds below, where Sequence 2 is the second startable sequence and gets
    // value 1.
    EXPECT_EQ(entries[1].value, 1);
    EXPECT_EQ(entries[1].text, "Again");
    Sequence(2)->SetName("Fill");
    // The vector still holds the two label entries. The size of 3 afterwards, not 5, shows that
    // filling replaces the old contents.
    ActionEditor::FillSequenceEntries(sequences, entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].value, 1);
    EXPECT_EQ(entries[1].text, "Fill");
    EXPECT_EQ(entries[2].text, "Sequence 15");
}

// ---- Set/Clear ----

TEST_F(StepEditorsTest, SetClearStepsChooseABitAndItsState)
{
    struct Row {
        PaletteStep step;
        const char* newText;
        const char* bitText;
        int bitValue;
        const char* setText;
    };
    const Row rows[] = {
        {kOutputStep, "Setup Output", "Output 1", 0, "Set Output 1"},
        {kLogicBitStep, "Setup Logic Bit", "Logic Bit 0", 0, "Set Logic Bit 0"},
    };
    for (const Row& r : rows) {
        // Each pass adds another step to the same sequence, and EditorOf opens the one added last,
        // so the second row works on the logic bit step although the output step is still there.
        auto* action = Add<qvx_drive::BitSetUnary>(Sequence(0), r.step);
        std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
        ASSERT_NE(action->GetOperator(), nullptr) << r.newText;
        // Operator kind 1 stands for Set in these steps and kind 2 for Clear. The test and wait
        // steps use other codes, where kind 0 reads as Set and kind 1 as Clear, so the numbers
        // must not be carried over.
        EXPECT_EQ(action->GetOperator()->GetKind(), 1u);
        EXPECT_EQ(StepText(*editor), r.newText);
        int value = -1;
        // Field 1 is the bit and field 2 the state. With no bit in the mask the read fails instead
        // of reporting bit 0, which would look like a real choice.
        EXPECT_FALSE(editor->GetEnum(1, value)) << "no bit chosen";
        ASSERT_TRUE(editor->GetEnum(2, value));
        EXPECT_EQ(value, 1) << "a new step shows Set";
        EXPECT_EQ(EntryTexts(*editor, 2), (std::vector<std::string>{"Set", "Clear"}));
        // The values run against the order of the list: "Set" comes first but has value 1. Code
        // that takes the list position for the value would swap the two.
        EXPECT_EQ(EntryValues(*editor, 2), (std::vector<int>{1, 0}));

        ASSERT_TRUE(editor->ChangeEnum(1, r.bitValue));
        // Bit 0 gives the mask 1 << 0 = 1 in both rows, but the texts differ: outputs are counted
        // from 1, so it reads "Output 1", while logic bits are counted from 0.
        EXPECT_EQ(action->GetMask(), 1u);
        std::string text;
        ASSERT_TRUE(editor->GetEnumText(1, text));
        EXPECT_EQ(text, r.bitText);
        EXPECT_EQ(StepText(*editor), r.setText);

        ASSERT_TRUE(editor->ChangeEnum(2, 0));
        EXPECT_EQ(action->GetOperator()->GetKind(), 2u);
        EXPECT_TRUE(action->GetOperator()->TestFlag(0)) << "Clear sets flag bit 0";
        EXPECT_EQ(StepText(*editor).substr(0, 6), "Clear ");
        ASSERT_TRUE(editor->ChangeEnum(2, 1));
        EXPECT_EQ(action->GetOperator()->GetKind(), 1u);
        // Going back to Set must remove the flag again as well as change the kind, or a trace of
        // Clear would remain in the operator.
        EXPECT_FALSE(action->GetOperator()->TestFlag(0));

        // Bit 17 leaves no bit.
        ASSERT_TRUE(editor->ChangeEnum(1, 17));
        // The change is still reported as accepted, so a true result does not mean that a bit is
        // now chosen.
        EXPECT_EQ(action->GetMask(), 0u);
    }
}

TEST_F(StepEditorsTest, SetClearListsFollowTheBoard)
{
    Add<qvx_drive::BitSetUnary>(Sequence(0), kOutputStep);
    std::unique_ptr<ActionEditor> outputs = EditorOf(Sequence(0));
    EXPECT_EQ(EntryTexts(*outputs, 1), (std::vector<std::string>{"Output 1", "Output 2"}));
    EXPECT_EQ(EntryValues(*outputs, 1), (std::vector<int>{0, 1}));
    // Changed while the editor is already open. The list comes out empty on the next request, so
    // it is built from the context each time and not kept from the editor's creation.
    context.outputs = 0;
    EXPECT_TRUE(EntryTexts(*outputs, 1).empty());

    Add<qvx_drive::BitSetUnary>(Sequence(0), kLogicBitStep);
    std::unique_ptr<ActionEditor> bits = EditorOf(Sequence(0));
    const std::vector<std::string> texts = EntryTexts(*bits, 1);
    // The context still has no outputs at this point, so the 16 logic bits do not depend on the
    // board's output count.
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts.front(), "Logic Bit 0");
    EXPECT_EQ(texts.back(), "Logic Bit 15");
}

// ---- Start, jump and label ----

TEST_F(StepEditorsTest, AStartStepOffersOnlyOtherSequencesWithSteps)
{
    Append(Sequence(2), kEndStep);
    Append(Sequence(4), kEndStep);
    auto* start = Add<qvx_drive::SeqStart>(Sequence(0), kStartStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    EXPECT_EQ(StepText(*editor), "Start");
    EXPECT_EQ(EntryTexts(*editor, 1), (std::vector<std::string>{"Sequence 2", "Sequence 4"}));

    // The choice is a position in the offered list, so 0 means Sequence 2 here, not Sequence 0.
    ASSERT_TRUE(editor->ChangeEnum(1, 0));
    EXPECT_EQ(start->GetTarget(), Sequence(2));
    EXPECT_EQ(start->GetTargetArea(), 1u);
    EXPECT_TRUE(start->IsValid());
    EXPECT_EQ(StepText(*editor), "Start Sequence 2");

    // The target loses its steps: the step reads invalid, shows nothing
    // chosen, and the sequence is no longer offered.
    Sequence(2)->RemoveStep(0);
    // The step was not edited. Its validity follows the present state of the target sequence, so
    // removing a step elsewhere can make a start step invalid.
    EXPECT_FALSE(start->IsValid());
    EXPECT_EQ(StepText(*editor), "Start");
    int value = -1;
    EXPECT_FALSE(editor->GetEnum(1, value));
    EXPECT_EQ(EntryTexts(*editor, 1), (std::vector<std::string>{"Sequence 4"}));

    // One entry is left, so position 1 is past the end. The refusal is not without effect: it also
    // clears the target that was stored.
    EXPECT_FALSE(editor->ChangeEnum(1, 1));
    EXPECT_EQ(start->GetTarget(), nullptr);
}

TEST_F(StepEditorsTest, LabelsAreTrimmedAndNeverBlank)
{
    auto* label = Add<qvx_drive::StepLabel>(Sequence(0), kLabelStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    EXPECT_EQ(StepText(*editor), "Label");
    // Spaces and the tab are cut from both ends before the name is stored.
    ASSERT_TRUE(editor->ChangeString(1, "  Loop \t"));
    EXPECT_EQ(label->GetLabelName(), "Loop");
    EXPECT_EQ(StepText(*editor), "Loop Label");

    // The accepted rename has set the flag, so it is reset to show that the blank label below does
    // not set it again.
    cache.SetModified(false);
    EXPECT_FALSE(editor->ChangeString(1, "  "));
    EXPECT_EQ(Error(*editor), "Please enter a label");
    // Unlike an invalid target choice in a start or jump step, a refused label leaves the old
    // value in place.
    EXPECT_EQ(label->GetLabelName(), "Loop");
    EXPECT_FALSE(cache.IsModified());
    EXPECT_FALSE(editor->ChangeString(1, ""));
}

// The two labels carry the same name on purpose: choosing entry 1 must lead to the second step, so
// the target is found by position and not by its text.
TEST_F(StepEditorsTest, AJumpGoesToALabelOfItsOwnSequence)
{
    qvx_drive::Sequence* sequence = Sequence(0);
    AddLabel(sequence, "Loop");
    qvx_drive::Step* second = AddLabel(sequence, "Loop");
    AddLabel(Sequence(1), "Other");
    auto* jump = Add<qvx_drive::StepJump>(sequence, kJumpStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(sequence);
    EXPECT_EQ(StepText(*editor), "Jump To");
    EXPECT_EQ(EntryTexts(*editor, 1), (std::vector<std::string>{"Loop", "Loop"}));

    ASSERT_TRUE(editor->ChangeEnum(1, 1));
    EXPECT_EQ(jump->GetTarget(), second);
    EXPECT_EQ(StepText(*editor), "Jump To Loop");
    int value = -1;
    ASSERT_TRUE(editor->GetEnum(1, value));
    // Reading the field back looks for the target among the labels and returns its position, which
    // also tells the two equal names apart.
    EXPECT_EQ(value, 1);

    // The list has positions 0 and 1. Position 2 is refused and clears the target, which leaves
    // the jump invalid until a label is chosen again.
    EXPECT_FALSE(editor->ChangeEnum(1, 2));
    EXPECT_EQ(jump->GetTarget(), nullptr);
    EXPECT_FALSE(jump->IsValid());
}

// ---- If/Then ----

TEST_F(StepEditorsTest, AnInputTestReadsItsBitAndState)
{
    auto* test = Add<qvx_drive::BitSetTest>(Sequence(0), kTestInputStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    ASSERT_NE(test->GetOperator(), nullptr);
    EXPECT_EQ(test->GetOperator()->GetKind(), 0u) << "a comparison with value 0";
    EXPECT_EQ(StepText(*editor), "If/Then Input");
    EXPECT_EQ(EntryTexts(*editor, 3), (std::vector<std::string>{"Input 1", "Input 2", "Input 3", "Input 4"}));

    ASSERT_TRUE(editor->ChangeEnum(kv_ii::TestEditor::kFieldBit, 1));
    ASSERT_TRUE(editor->ChangeEnum(kv_ii::TestEditor::kFieldState, 1));
    // Bit 1 gives the mask 1 << 1 = 2 and reads "Input 2", since inputs are counted from 1.
    EXPECT_EQ(test->GetMask(), 2u);
    EXPECT_EQ(StepText(*editor), "If/Then Input 2 Set");
    ASSERT_TRUE(editor->ChangeEnum(kv_ii::TestEditor::kFieldState, 0));
    // The state is held by the operator: kind 0 reads as Set and kind 1 as Clear, while the mask
    // keeps the chosen bit.
    EXPECT_EQ(test->GetOperator()->GetKind(), 1u);
    EXPECT_EQ(StepText(*editor), "If/Then Input 2 Clear");

    Add<qvx_drive::BitSetTest>(Sequence(0), kTestLogicBitStep);
    std::unique_ptr<ActionEditor> bits = EditorOf(Sequence(0));
    EXPECT_EQ(StepText(*bits), "If/Then Logic Bit");
    ASSERT_TRUE(bits->ChangeEnum(3, 0));
    // The state was never chosen here. A new test already has the kind 0 comparison, so picking a
    // bit is enough for the text to read "Set".
    EXPECT_EQ(StepText(*bits), "If/Then Logic Bit 0 Set");
}

// The outcome and its target belong together. Outcome 2 takes a sequence, 3 takes a label step and
// 1 takes nothing, and changing the outcome must replace or clear the target in the same edit so
// that no old one remains.
TEST_F(StepEditorsTest, TheTestOutcomeDecidesItsTarget)
{
    Append(Sequence(3), kEndStep);
    qvx_drive::Sequence* sequence = Sequence(0);
    // "B" comes before "A" so that the first label by position and the first by alphabet are
    // different steps.
    qvx_drive::Step* first = AddLabel(sequence, "B");
    AddLabel(sequence, "A");
    auto* test = Add<qvx_drive::BitSetTest>(sequence, kTestInputStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(sequence);
    using kv_ii::TestEditor;
    EXPECT_EQ(test->GetOutcome(), 1u);
    EXPECT_FALSE(editor->IsFieldEnabled(TestEditor::kFieldTarget));
    EXPECT_EQ(EntryTexts(*editor, TestEditor::kFieldOutcome),
              (std::vector<std::string>{"Error", "End", "Start Sequence", "Jump to"}));

    ASSERT_TRUE(editor->ChangeEnum(TestEditor::kFieldOutcome, 2));
    EXPECT_EQ(test->GetTargetSequence(), Sequence(3)) << "the first listed sequence at once";
    EXPECT_TRUE(editor->IsFieldEnabled(TestEditor::kFieldTarget));
    ASSERT_TRUE(editor->ChangeEnum(TestEditor::kFieldOutcome, 1));
    EXPECT_EQ(test->GetTargetSequence(), nullptr);
    EXPECT_FALSE(editor->IsFieldEnabled(TestEditor::kFieldTarget));
    int value = -1;
    EXPECT_FALSE(editor->GetEnum(TestEditor::kFieldTarget, value));
    // The failed read still writes its output: value was -1 and is now 0. A caller must go by the
    // result, since 0 is also a valid position.
    EXPECT_EQ(value, 0);

    ASSERT_TRUE(editor->ChangeEnum(TestEditor::kFieldOutcome, 3));
    EXPECT_EQ(test->GetTargetStep(), first) << "the first label of the list, not of the alphabet";
    // With two labels, position 5 is out of range. The refusal also clears the target that the
    // outcome had just taken.
    EXPECT_FALSE(editor->ChangeEnum(TestEditor::kFieldTarget, 5));
    EXPECT_EQ(test->GetTargetStep(), nullptr);

    // Without other sequences or labels neither outcome is offered.
    Sequence(3)->RemoveStep(0);
    // The labels are removed from the back. The sequence holds B, A and the test itself, so
    // removing step 0 first would move the test to position 1 and the second call would delete it.
    sequence->RemoveStep(1);
    sequence->RemoveStep(0);
    EXPECT_EQ(EntryTexts(*editor, TestEditor::kFieldOutcome), (std::vector<std::string>{"Error", "End"}));
}

TEST_F(StepEditorsTest, TheEventTestOffersTheCatalogsSevenEvents)
{
    auto* test = Add<qvx_drive::BitSetTest>(Sequence(0), kTestEventStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    const std::vector<std::string> names = EntryTexts(*editor, 3);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Bridge Active", "Absolute Position Valid", "User Positive Limit",
                                        "User Negative Limit", "Zero Velocity", "At Command", "In Home Position"}));
    // Event codes and mask bits run in parallel by list row. Bit 2 is left out, so from row 2 on
    // the bit is one higher than the row: row 2 is event 3 on bit 3 with mask 8.
    const int events[] = {80, 96, 3, 4, 16, 17, 22};
    const uint16_t bits[] = {0, 1, 3, 4, 5, 6, 7};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(names[static_cast<size_t>(i)], qvx_events::GetEventInfo(events[i])->name);
        ASSERT_TRUE(editor->ChangeEnum(3, i));
        EXPECT_EQ(test->GetMask(), 1u << bits[i]) << i;
        int value = -1;
        // Reading goes the other way, from mask to row. It has to use the same table, since
        // returning the bit number would give 3 for row 2.
        ASSERT_TRUE(editor->GetEnum(3, value));
        EXPECT_EQ(value, i);
    }
    // Row 7 is past the end, and the mask keeps bit 7 from row 6. The call still returns true,
    // unlike an out-of-range target, which is refused and cleared.
    ASSERT_TRUE(editor->ChangeEnum(3, 7));
    EXPECT_EQ(test->GetMask(), 1u << 7) << "an event outside the list changes nothing";
    ASSERT_TRUE(editor->ChangeEnum(4, 0));
    EXPECT_EQ(StepText(*editor), "If/Then In Home Position Clear");
}

// ---- Waits ----

TEST_F(StepEditorsTest, TheTimeOutIsUsedInWholeMillisecondsWithinItsRange)
{
    auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), kWaitInputStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    using kv_ii::WaitLimiterEditor;
    // All three fields depend on the time-out being used, so they start disabled.
    for (int field :
         {WaitLimiterEditor::kFieldTimeout, WaitLimiterEditor::kFieldOutcome, WaitLimiterEditor::kFieldTarget}) {
        EXPECT_FALSE(editor->IsFieldEnabled(field)) << field;
    }
    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldTimeoutUsed, 1));
    EXPECT_TRUE(wait->IsTimeoutEnabled());
    // Switching the time-out on starts it at 0, a value the field itself does not accept, so a
    // usable time still has to be entered.
    EXPECT_EQ(wait->GetTimeout(), 0.0);
    EXPECT_TRUE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldTimeout));
    EXPECT_TRUE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldOutcome));
    EXPECT_FALSE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldTarget)) << "outcome End";

    struct Row {
        int ms;
        bool accepted;
    };
    // Both edges from either side: 1 and 65535 are the outermost accepted values, 0 and 65536 the
    // first refused ones.
    for (const Row& r : {Row{1, true}, Row{65535, true}, Row{0, false}, Row{65536, false}, Row{-5, false}}) {
        // Reset before each row, so that a refused value can be recognised by 0.5 being still
        // there.
        wait->SetTimeout(0.5);
        cache.SetModified(false);
        EXPECT_EQ(editor->ChangeInt(WaitLimiterEditor::kFieldTimeout, r.ms), r.accepted) << r.ms;
        // The action stores seconds while the field takes milliseconds: 65535 becomes 65.535.
        EXPECT_EQ(wait->GetTimeout(), r.accepted ? r.ms / 1000.0 : 0.5) << r.ms;
        EXPECT_EQ(cache.IsModified(), r.accepted) << r.ms;
        EXPECT_EQ(Error(*editor), r.accepted ? "" : "Valid range is 0 < Timeout < 65536 msec") << r.ms;
    }
    // Shown as whole milliseconds: 0.25 s gives 250, and 0.0014 s, which is 1.4 msec, gives 1.
    for (auto [seconds, ms] : {std::pair{0.25, 250}, std::pair{0.0014, 1}}) {
        wait->SetTimeout(seconds);
        int value = -1;
        ASSERT_TRUE(editor->GetInt(WaitLimiterEditor::kFieldTimeout, value));
        EXPECT_EQ(value, ms) << seconds;
    }

    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldTimeoutUsed, 0));
    EXPECT_FALSE(wait->IsTimeoutEnabled());
    EXPECT_EQ(wait->GetTimeout(), 0.0);
    EXPECT_FALSE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldTimeout));
    // No other sequence has steps and there is no label, so the two outcomes that need a target
    // are missing. The list has "Continue" where the one of the If/Then steps has "Error".
    EXPECT_EQ(EntryTexts(*editor, WaitLimiterEditor::kFieldOutcome), (std::vector<std::string>{"End", "Continue"}));
}

TEST_F(StepEditorsTest, TheTimeOutOutcomeTakesItsFirstTarget)
{
    Append(Sequence(7), kEndStep);
    qvx_drive::Step* label = AddLabel(Sequence(0), "Retry");
    auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), kWaitUserBitStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    using kv_ii::WaitLimiterEditor;
    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldTimeoutUsed, 1));
    // With a startable sequence and a label present all four outcomes are offered: 1 ends, 2
    // starts a sequence, 3 jumps and 4 continues.
    EXPECT_EQ(EntryValues(*editor, WaitLimiterEditor::kFieldOutcome), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldOutcome, 2));
    EXPECT_EQ(wait->GetTargetSequence(), Sequence(7));
    EXPECT_TRUE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldTarget));
    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldOutcome, 3));
    // Moving from a sequence to a label clears the sequence, so the action does not hold both
    // kinds of target.
    EXPECT_EQ(wait->GetTargetSequence(), nullptr);
    EXPECT_EQ(wait->GetTargetStep(), label);
    ASSERT_TRUE(editor->ChangeEnum(WaitLimiterEditor::kFieldOutcome, 4));
    EXPECT_EQ(wait->GetTargetStep(), nullptr);
    EXPECT_FALSE(editor->IsFieldEnabled(WaitLimiterEditor::kFieldTarget));
}

TEST_F(StepEditorsTest, BitWaitsReadTheirBitAndState)
{
    struct Row {
        PaletteStep step;
        const char* newText;
        int bit;
        const char* doneText;
        size_t entries;
    };
    // Both kinds of bit are counted from 1 in the texts, so bit 15 reads "User Bit 16" and its
    // mask is 1 << 15 = 32768.
    const Row rows[] = {
        {kWaitInputStep, "Wait For Input", 1, "Wait For Input 2 Clear", 4},
        {kWaitUserBitStep, "Wait For User Bit", 15, "Wait For User Bit 16 Clear", 16},
    };
    for (const Row& r : rows) {
        auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), r.step);
        std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
        ASSERT_NE(wait->GetOperator(), nullptr);
        EXPECT_EQ(wait->GetOperator()->GetKind(), 0u);
        EXPECT_EQ(StepText(*editor), r.newText);
        EXPECT_EQ(EntryTexts(*editor, 5).size(), r.entries);
        ASSERT_TRUE(editor->ChangeEnum(5, r.bit));
        ASSERT_TRUE(editor->ChangeEnum(6, 0));
        EXPECT_EQ(wait->GetMask(), 1u << r.bit);
        EXPECT_EQ(wait->GetOperator()->GetKind(), 1u);
        EXPECT_EQ(StepText(*editor), r.doneText);
    }
}

// Here the row fixes both the bit and the state. The list has eight rows against the seven of the
// event test because bridge active and inactive are two rows on the same bit.
TEST_F(StepEditorsTest, EventWaitRowsPairAnEventWithAnOperatorValue)
{
    auto* wait = Add<qvx_drive::BitSetWait>(Sequence(0), kWaitEventStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    EXPECT_EQ(StepText(*editor), "Wait For Event");
    EXPECT_EQ(
        EntryTexts(*editor, 5),
        (std::vector<std::string>{"Bridge Active", "Bridge Inactive", "Absolute Position Valid", "User Positive Limit",
                                  "User Negative Limit", "Zero Velocity", "At Command", "In Home Position"}));
    ASSERT_TRUE(editor->ChangeEnum(5, 1));
    EXPECT_EQ(wait->GetMask(), 1u);
    // Row 1 is bit 0 with operator kind 1, and row 0 is the same bit with kind 0. The mask is 1
    // for both, so reading the row back needs the operator as well.
    EXPECT_EQ(wait->GetOperator()->GetKind(), 1u);
    EXPECT_EQ(StepText(*editor), "Wait For Bridge Inactive");
    int value = -1;
    ASSERT_TRUE(editor->GetEnum(5, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(editor->ChangeEnum(5, 0));
    EXPECT_EQ(wait->GetOperator()->GetKind(), 0u);
    EXPECT_EQ(StepText(*editor), "Wait For Bridge Active");
    ASSERT_TRUE(editor->ChangeEnum(5, 7));
    EXPECT_EQ(wait->GetMask(), 1u << 7);
    ASSERT_TRUE(editor->ChangeEnum(5, 8));
    EXPECT_EQ(wait->GetMask(), 1u << 7) << "a row outside the table changes nothing";
}

// Gives signal 5 a known unit for the length of a test. The signal is reached through a static
// lookup and outlives the test, so the old unit is saved and put back for the tests that follow.
class WaitValueTest : public StepFixture {
protected:
    void SetUp() override
    {
        SignalInfo* target = SignalCategories::GetSignal(5);
        ASSERT_NE(target, nullptr);
        savedUnit = target->unit;
        target->unit = "mm";
    }
    void TearDown() override { SignalCategories::GetSignal(5)->unit = savedUnit; }
    std::string savedUnit;
};

TEST_F(WaitValueTest, AWaitForValueNamesItsSourceAndUnits)
{
    auto* wait = Add<qvx_drive::RegisterWait>(Sequence(0), kWaitValueStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    ASSERT_NE(wait->GetComparison(), nullptr);
    EXPECT_EQ(StepText(*editor), "Wait For Value");
    std::string units;
    ASSERT_TRUE(editor->GetFieldUnits(7, units));
    // With no source chosen there is no signal to take a unit from, and a general word is shown
    // instead.
    EXPECT_EQ(units, "Unit");
    EXPECT_EQ(EntryTexts(*editor, 5), (std::vector<std::string>{"Position Measured", "Position Target"}));
    EXPECT_EQ(EntryTexts(*editor, 6), (std::vector<std::string>{"<", "<=", "==", ">=", ">", "!="}));
    // The values are the operator kinds in the order the signs are listed, not positions: "<" is
    // kind 1, "<=" is 3 and ">" is 0.
    EXPECT_EQ(EntryValues(*editor, 6), (std::vector<int>{1, 3, 4, 2, 0, 5}));

    ASSERT_TRUE(editor->ChangeEnum(5, 2));
    ASSERT_TRUE(editor->GetFieldUnits(7, units));
    // Value 2 selects the target position, whose unit was set to "mm" in SetUp. The units follow
    // the source as soon as it changes.
    EXPECT_EQ(units, "mm");
    EXPECT_EQ(StepText(*editor), "Wait For Value") << "no comparison yet";
    ASSERT_TRUE(editor->ChangeEnum(6, 3));
    EXPECT_EQ(wait->GetComparison()->GetKind(), 3u);
    // Once the source and the comparison are there, the text names the source; the sign and the
    // compare value are not part of it.
    EXPECT_EQ(StepText(*editor), "Wait For Position Target");
}

// With these factors one count is 0.5 position units, and 0.5 * 2.0 = 1.0 user unit. User units
// and counts therefore have equal numbers, while the stored value is half of them.
TEST_F(WaitValueTest, CompareValuesAreCountsWithinThe32BitRange)
{
    context.scale = 0.5;   // S: position units per count
    context.factor = 2.0;  // k: user units per position unit
    auto* wait = Add<qvx_drive::RegisterWait>(Sequence(0), kWaitValueStep);
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    // The conversion functions are called directly below, so the concrete editor type is needed.
    // The pointer does not own the editor.
    auto* value = dynamic_cast<kv_ii::WaitValueEditor*>(editor.get());
    ASSERT_NE(value, nullptr);

    // Without a position source the value is taken as it stands.
    ASSERT_TRUE(editor->ChangeDouble(7, 12.34));
    EXPECT_EQ(wait->GetValue(), 12.34);
    EXPECT_EQ(value->ToDisplay(3.0), 3.0);

    ASSERT_TRUE(editor->ChangeEnum(5, 2));
    // Display multiplies by the factor, 3.0 * 2.0 = 6.0, and FromDisplay divides by it. Before a
    // source was chosen the same input came back unchanged.
    EXPECT_EQ(value->ToDisplay(3.0), 6.0);
    EXPECT_EQ(value->FromDisplay(6.0), 3.0);
    // 10.6 user units are 10.6 counts; whole counts are kept.
    ASSERT_TRUE(editor->ChangeDouble(7, 10.6));
    // 10.6 / 2.0 is 5.3 position units, or 10.6 counts at 0.5 each. That is rounded to 11 counts
    // and stored as 5.5.
    EXPECT_EQ(wait->GetValue(), 0.5 * 11);
    double shown = 0;
    ASSERT_TRUE(editor->GetDouble(7, shown));
    // The field then shows the rounded value, 5.5 * 2.0 = 11, and not the 10.6 that was entered.
    EXPECT_NEAR(shown, 11.0, 1e-9);
    ASSERT_TRUE(editor->ChangeDouble(7, -2147483647.0));
    EXPECT_EQ(wait->GetValue(), 0.5 * -2147483647.0);

    cache.SetModified(false);
    // Both ends of the 32-bit range are refused themselves, so the outermost accepted values are
    // one count further in. The last value lies far outside.
    for (double refused : {2147483647.0, -2147483648.0, 1e12}) {
        EXPECT_FALSE(editor->ChangeDouble(7, refused)) << refused;
        EXPECT_EQ(wait->GetValue(), 0.5 * -2147483647.0);
        EXPECT_EQ(Error(*editor), "Value must be between -2147483648.000000 and 2147483647.000000 mm.") << refused;
    }
    EXPECT_FALSE(cache.IsModified());
}

TEST_F(StepEditorsTest, AWaitForTimeAlwaysContinues)
{
    auto* wait = Add<qvx_drive::WaitTime>(Sequence(0), kWaitTimeStep);
    Append(Sequence(1), kEndStep);
    // Puts the step into a state its editor does not offer, with a start outcome and a target
    // sequence, before the editor is opened.
    wait->SetOutcome(2);
    wait->SetTargetSequence(Sequence(1));
    std::unique_ptr<ActionEditor> editor = EditorOf(Sequence(0));
    // Opening the editor was enough to set the outcome to 4, Continue, and drop the target.
    // Creating this editor thus changes the action without any edit by the user.
    EXPECT_EQ(wait->GetOutcome(), 4u);
    EXPECT_EQ(wait->GetTargetSequence(), nullptr);
    EXPECT_EQ(StepText(*editor), "Wait For Time");

    struct Row {
        int ms;
        bool accepted;
    };
    // The limit is much wider than that of the time-out: 16777215 is 2^24 - 1 and still accepted,
    // 2^24 is not. Zero is refused here too.
    for (const Row& r : {Row{1, true}, Row{16777215, true}, Row{16777216, false}, Row{0, false}}) {
        wait->SetTimeout(2.0);
        EXPECT_EQ(editor->ChangeInt(1, r.ms), r.accepted) << r.ms;
        // Stored in seconds, so 16777215 msec becomes 16777.215, and a refused value leaves the
        // 2.0 set at the top of the loop.
        EXPECT_EQ(wait->GetTimeout(), r.accepted ? r.ms / 1000.0 : 2.0) << r.ms;
        EXPECT_EQ(Error(*editor), r.accepted ? "" : "Valid range is 0 < Wait Time < 16,777,216 msec") << r.ms;
    }
    ASSERT_TRUE(editor->ChangeInt(1, 500));
    EXPECT_EQ(StepText(*editor), "Wait For 500 msec");
}

}  // namespace

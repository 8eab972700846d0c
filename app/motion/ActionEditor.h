#pragma once

// The common base of the step editors: a field-based editor of one action
// of a sequence step (field 0 is the step's comment), a source that tells
// its subscribers which action changed (ActionSource.h), and the lists a
// step's targets are chosen from (the sequences a step may start, the
// labels it may jump to).
// CreateActionEditor picks the editor for an action.

#include <memory>
#include <string>
#include <vector>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/motion/ActionSource.h"
#include "app/motion/StepEditorContext.h"

namespace qvx_drive {
class Action;
class MotionCache;
class Sequence;
class Step;
class Test;
}  // namespace qvx_drive

namespace kv_ii {

class ActionEditor : public QVXDataEditor, public ActionSource {
public:
    enum : int { kFieldComment = 0 };

    // The action stays its step's; a null context means the application's.
    explicit ActionEditor(qvx_drive::Action* action, IStepEditorContext* context = nullptr);
    // Tells the subscribers that no action is edited any more.
    ~ActionEditor() override;

    bool GetString(int field, std::string& text) override;
    bool SetString(int field, const std::string& text) override;
    // Marks the motion cache modified and tells the subscribers.
    void OnModified() override;
    // The line the sequence view shows for the step.
    virtual void GetStepText(std::string& text);
    virtual int GetTemplateId();

    // Set by the view before the pane shows: the cache, the area (1 for the
    // program's sequences) and the sequence holding the step.
    void SetContext(qvx_drive::MotionCache* cache, int area, qvx_drive::Sequence* sequence);
    qvx_drive::MotionCache* GetMotionCache() const { return m_cache; }
    int GetArea() const { return m_area; }
    qvx_drive::Sequence* GetSequence() const { return m_sequence; }
    qvx_drive::Action* GetAction() const { return m_action; }

    // The other sequences of the area that have steps, by number.
    void BuildStartableSequences(std::vector<qvx_drive::Sequence*>& list);
    // The valid label steps of the sequence, in step order.
    void BuildLabelList(std::vector<qvx_drive::Step*>& list);
    // One entry per element: its position, and the sequence's display name
    // or the label.
    static void FillSequenceEntries(const std::vector<qvx_drive::Sequence*>& list, EnumEntries& entries);
    static void FillLabelEntries(const std::vector<qvx_drive::Step*>& list, EnumEntries& entries);
    int GetInputCount();
    int GetOutputCount();
    int GetBitCount() { return 16; }

protected:
    IStepEditorContext& Context() const { return *m_context; }

    // The outcome target of a test or wait (outcome 2: the startable
    // sequences, 3: the labels): its position, a new one by position, and
    // the entries to choose from.
    bool GetTargetPosition(const qvx_drive::Test& test, int& value);
    bool SetTargetPosition(qvx_drive::Test& test, int position);
    void GetTargetEntries(const qvx_drive::Test& test, EnumEntries& entries);
    // The outcome entries from `first` to `last`, the two with targets only
    // when their lists are not empty.
    void GetOutcomeEntries(int first, int last, EnumEntries& entries);

private:
    qvx_drive::Action* m_action;
    IStepEditorContext* m_context;
    qvx_drive::MotionCache* m_cache = nullptr;
    int m_area = 1;
    qvx_drive::Sequence* m_sequence = nullptr;
};

// A new editor for the action (the caller's), or null for an action no
// editor edits.
std::unique_ptr<ActionEditor> CreateActionEditor(qvx_drive::Action* action, IStepEditorContext* context = nullptr);

// "%s %d": the word and the number.
std::string NumberedText(const std::string& word, int number);

}  // namespace kv_ii

#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

class Sequence;

// What the waits and tests share: the outcome when the condition holds
// (a test) or when the wait times out, with the sequence to start or the
// step to jump to. Targets are not owned. The option flag is set only when
// a program is decoded; setting it clears the condition's value.
class Test : public Action {
public:
    enum Outcome : uint32_t {
        kError = 0,
        kEnd = 1,
        kStartSequence = 2,
        kJumpTo = 3,
        kContinue = 4,
        kNoOutcome = 5,
    };

    // The shared part: kind, comment, option flag and outcome; for outcome
    // 2 the target sequences (absent, or of the same number), for outcome 3
    // the target steps (absent, or equal).
    bool Equals(const Action& other) const override;
    // Clears what the condition compares with; called when the option flag
    // is set.
    virtual void ClearConditionValue() {}

    bool GetOptionFlag() const { return m_optionFlag; }
    void SetOptionFlag(bool on);
    uint32_t GetOutcome() const { return m_outcome; }
    // Stores the outcome; drops the target sequence unless it is 2 and the
    // target step unless it is 3.
    bool SetOutcome(uint32_t outcome);
    Sequence* GetTargetSequence() const { return m_targetSequence; }
    void SetTargetSequence(Sequence* sequence) { m_targetSequence = sequence; }
    Step* GetTargetStep() const { return m_targetStep; }
    void SetTargetStep(Step* step) { m_targetStep = step; }

protected:
    Test(uint32_t kind, uint32_t outcome) : Action(kind), m_outcome(outcome) {}
    bool TestEqual(const Test& other) const;

private:
    bool m_optionFlag = false;
    uint32_t m_outcome;
    Sequence* m_targetSequence = nullptr;
    Step* m_targetStep = nullptr;
};

}  // namespace qvx_drive

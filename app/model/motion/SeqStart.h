#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

class Sequence;

// Starts another sequence of an area. The target is not owned.
class SeqStart : public Action {
public:
    static constexpr uint32_t kNoArea = 2;

    SeqStart() : Action(kSeqStartKind) {}

    // Same target area, and both targets absent or of the same number and
    // name.
    bool Equals(const Action& other) const override;
    // An area, a target in that area, and a target with at least one step.
    bool IsValid() const override;

    uint32_t GetTargetArea() const { return m_targetArea; }
    bool SetTargetArea(uint32_t area) { return SetChoice(m_targetArea, area, kNoArea); }
    Sequence* GetTarget() const { return m_target; }
    void SetTarget(Sequence* target) { m_target = target; }

private:
    uint32_t m_targetArea = kNoArea;
    Sequence* m_target = nullptr;
};

}  // namespace qvx_drive

#pragma once

#include <cstdint>

namespace qvx_drive {

// The kind codes of steps. Codes 4, 5, 11, 15, 19, 20, 23, 28 and 29 have
// no class.
enum StepKind : uint32_t {
    kHomeKind = 1,
    kMoveKind = 2,
    kStopKind = 3,
    kSeqStartKind = 6,
    kSeqEndKind = 7,
    kSeqHaltKind = 8,
    kStepLabelKind = 9,
    kStepJumpKind = 10,
    kBitSetWaitKind = 12,
    kRegisterWaitKind = 13,
    kWaitTimeKind = 14,
    kBitSetTestKind = 16,
    kRegisterTestKind = 17,
    kTestNextKind = 18,
    kRegUnaryKind = 21,
    kRegDyadicKind = 22,
    kBitSetUnaryKind = 24,
    kBitSetDyadicKind = 25,
    kModifyDynamicsKind = 26,
    kParamSelectKind = 27,
};

// Step categories.
enum StepCategory : uint32_t {
    kMotionCategory = 0,
    kSequenceControlCategory = 1,
    kSetupCategory = 2,
    kInvalidCategory = 3,
};

// 0 below 6, 1 for 6 to 19, 2 for 20 to 29, 3 from 30.
uint32_t GetStepCategory(uint32_t kind);

// One step of a sequence: a category and the kind code within it. Each of
// the three kind fields keeps its "none" value unless the step is of that
// field's category.
class Step {
public:
    static constexpr uint32_t kNoMotionKind = 5;
    static constexpr uint32_t kNoControlKind = 19;
    static constexpr uint32_t kNoSetupKind = 29;

    // Kind 0 and kinds from 30 give an invalid step.
    explicit Step(uint32_t kind);
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    virtual ~Step() = default;

    // Same category and kind fields.
    virtual bool Equals(const Step& other) const;

    uint32_t GetCategory() const { return m_category; }
    uint32_t GetMotionKind() const { return m_motionKind; }
    uint32_t GetControlKind() const { return m_controlKind; }
    uint32_t GetSetupKind() const { return m_setupKind; }

private:
    uint32_t m_category = kInvalidCategory;
    uint32_t m_motionKind = kNoMotionKind;
    uint32_t m_controlKind = kNoControlKind;
    uint32_t m_setupKind = kNoSetupKind;
};

}  // namespace qvx_drive

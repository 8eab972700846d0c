/*
 * Sorts kind codes into categories by range and stores the kind in the one field of its category.
 */
#include "app/model/motion/Step.h"

namespace qvx_drive {

uint32_t GetStepCategory(uint32_t kind)
{
    if (kind < 6)
        return kMotionCategory;
    if (kind < 20)
        return kSequenceControlCategory;
    if (kind < 30)
        return kSetupCategory;
    return kInvalidCategory;
}

Step::Step(uint32_t kind)
{
    // Zero would otherwise count as a motion kind, being below 6.
    if (kind == 0)
        return;
    m_category = GetStepCategory(kind);
    // Kind 12 sets m_controlKind to 12, while the motion and setup fields stay at 5 and 29.
    switch (m_category) {
    case kMotionCategory:
        m_motionKind = kind;
        break;
    case kSequenceControlCategory:
        m_controlKind = kind;
        break;
    case kSetupCategory:
        m_setupKind = kind;
        break;
    default:
        break;
    }
}

bool Step::Equals(const Step& other) const
{
    return m_category == other.m_category && m_motionKind == other.m_motionKind &&
           m_controlKind == other.m_controlKind && m_setupKind == other.m_setupKind;
}

}  // namespace qvx_drive

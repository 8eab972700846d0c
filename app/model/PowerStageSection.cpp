/*
 * Replaces the motor feedback device, keeping the section's plain pointer in step with the list
 * that owns the device.
 */
#include "app/model/PowerStageSection.h"

namespace qvx_drive {

void PowerStageSection::SetMotorFeedback(const Feedback* feedback)
{
    std::unique_ptr<Feedback> copy;
    if (feedback) {
        copy = CreateFeedback(feedback->GetKind(), feedback->GetType());
        if (copy)
            copy->CopyFeedback(*feedback);
    }
    m_devices->RemoveDeviceForSource(ControlSource(kSourceMotorFeedback, 0));
    m_motorFeedback = nullptr;
    if (copy) {
        // Taken before the move empties copy; it is stored only if the list accepts the device.
        Feedback* added = copy.get();
        if (m_devices->AddDevice(std::move(copy), 2))
            m_motorFeedback = added;
    }
}

}  // namespace qvx_drive

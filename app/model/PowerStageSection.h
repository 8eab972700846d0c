#pragma once

#include "app/model/DeviceLists.h"
#include "app/model/Feedback.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerBoard.h"

#include <memory>

namespace qvx_drive {

// The devices, the motor feedback device (held in device list 2, which owns
// it; the section only refers to it), the motor and the power board.
class PowerStageSection {
public:
    PowerStageSection() = default;
    PowerStageSection(const PowerStageSection&) = delete;
    PowerStageSection& operator=(const PowerStageSection&) = delete;

    // Removes and destroys, in each device list, the device that serves the
    // motor feedback; then, with a device given, a copy of it becomes the
    // motor feedback device in list 2. The device given may be the current
    // motor feedback device: it is copied before it is destroyed.
    void SetMotorFeedback(const Feedback* feedback);
    // Null when none.
    Feedback* GetMotorFeedback() const { return m_motorFeedback; }

    DeviceLists& GetDevices() { return *m_devices; }
    const DeviceLists& GetDevices() const { return *m_devices; }
    MotorSettings& GetMotor() { return *m_motor; }
    const MotorSettings& GetMotor() const { return *m_motor; }
    PowerBoard& GetPowerBoard() { return *m_powerBoard; }
    const PowerBoard& GetPowerBoard() const { return *m_powerBoard; }

private:
    std::unique_ptr<DeviceLists> m_devices = std::make_unique<DeviceLists>();
    Feedback* m_motorFeedback = nullptr;
    std::unique_ptr<MotorSettings> m_motor = std::make_unique<MotorSettings>();
    std::unique_ptr<PowerBoard> m_powerBoard = std::make_unique<PowerBoard>();
};

}  // namespace qvx_drive

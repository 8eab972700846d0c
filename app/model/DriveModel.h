#pragma once

#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/LinearCalibration.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotionSection.h"
#include "app/model/NetworkSection.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SoftwareSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qvx_drive {

class Device;
class Sensor;

// One complete model of a drive's configuration: the values last read from
// or written to the drive, or the values being edited. It owns its seven
// sections and the two command calibrations, which it makes on first request.
class DriveModel {
public:
    DriveModel();
    DriveModel(const DriveModel&) = delete;
    DriveModel& operator=(const DriveModel&) = delete;
    // The sections in the order they were made, then the command calibrations.
    ~DriveModel();

    SoftwareSection& GetSoftware() { return *m_software; }
    ControlSection& GetControl() { return *m_control; }
    ControlBoardSection& GetControlBoard() { return *m_controlBoard; }
    PowerStageSection& GetPowerStage() { return *m_powerStage; }
    MotionSection& GetMotion() { return *m_motion; }
    NetworkSection& GetNetwork() { return *m_network; }
    MonitoringSection& GetMonitoring() { return *m_monitoring; }

    // The board's signal of the kind and index becomes one of the device's
    // available signals (add) or its own signal; nothing happens when the
    // board lacks it.
    void AssignSignalToDevice(Device& device, int32_t kind, int32_t index, bool add);
    // False when the board lacks the signal; otherwise true when no device
    // uses a signal that conflicts with it, and out receives every
    // conflicting signal found.
    bool CollectSignalConflicts(int32_t kind, int32_t index, std::vector<ControlSignal*>& out);
    // Some device uses a signal that conflicts with the board's signal; a
    // signal the board lacks is not in use.
    bool IsSignalInUse(int32_t kind, int32_t index);
    // Some signal the device uses conflicts with a signal of a device in the
    // lists.
    bool HasSignalConflict(Device& device);

    // The quantity of configuration 0 or 1's command input; none otherwise.
    int32_t GetCommandQuantity(int configuration) const;
    // The calibration of the device that serves source slot 0 to 9 of
    // configuration 0 or 1, or of the shared slots for configuration 2; null
    // when there is none.
    Calibration* FindSourceCalibration(int slot, int configuration);
    // What 1.0 through that calibration is in base units; exactly 1.0
    // without a calibration or its output unit.
    double GetSourceScale(int slot, int configuration);
    // The calibration of the shared input that feeds the configuration's
    // command: the serving device's, or the model's own when the input is an
    // interface input. Null for a command that is not a current, position or
    // velocity.
    Calibration* GetCommandCalibration(int configuration);
    // Gives the calibration the input unit and, as output unit, the unit now
    // chosen for the quantity of the command calibration's output. False,
    // changing nothing, when the configuration has no command calibration.
    bool ApplyCommandCalibration(int configuration, Calibration& calibration, const Unit& inputUnit);
    // As above; the sensor then measures the input unit's quantity, gives the
    // command's quantity, and owns the calibration.
    bool ApplyCommandCalibration(int configuration, Sensor& sensor, std::unique_ptr<Calibration> calibration,
                                 const Unit& inputUnit);

private:
    Device* FindSourceDevice(int slot, int configuration);

    std::unique_ptr<SoftwareSection> m_software;
    std::unique_ptr<ControlSection> m_control;
    std::unique_ptr<ControlBoardSection> m_controlBoard;
    std::unique_ptr<PowerStageSection> m_powerStage;
    std::unique_ptr<MotionSection> m_motion;
    std::unique_ptr<NetworkSection> m_network;
    std::unique_ptr<MonitoringSection> m_monitoring;
    std::unique_ptr<LinearCalibration> m_commandCalibrationA;  // position or current command
    std::unique_ptr<LinearCalibration> m_commandCalibrationB;  // velocity command
};

}  // namespace qvx_drive

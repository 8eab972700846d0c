#pragma once

// The signal conversion of one analog input in one role: its offset, scale
// and (for a command) dead band, kept in the calibration of the model device
// that serves the input in that role, and its live input and scaled values.
// Reading or setting a calibration in a role the model does not have yet
// turns the input's device into the device of that role, with a default
// calibration.
//
// Roles ("kinds"): 0 position-loop feedback, 1 command of a position-loop
// configuration, 2 velocity-loop feedback, 3 command of a velocity-loop
// configuration, 4 command of any other configuration, 5 current-limit
// scaling input, 6 motor temperature input, 7 plain voltage input.

#include <memory>
#include <string>

#include "app/editors/SettingEditor.h"

class Unit;

namespace qvx_drive {
class Device;
class LinearCalibration;
}  // namespace qvx_drive

class AISigCnvEditor : public SettingEditor {
public:
    enum Field : int {
        kOffset = 0,
        kScale = 1,
        kFeedbackType = 2,
        kScaledUnit = 3,
        kDeadband = 4,
        kInput = 5,
        kScaled = 6,
    };
    enum Kind : int {
        kPositionFeedback = 0,
        kPositionCommand = 1,
        kVelocityFeedback = 2,
        kVelocityCommand = 3,
        kCurrentCommand = 4,
        kCurrentLimit = 5,
        kMotorTemperature = 6,
        kVoltage = 7,
    };

    // Input 0 to 3; list 0 or 1 (the command of that configuration) or 2
    // (the shared devices).
    AISigCnvEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input, int list, int kind);

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    // The drive's live values of class 2 into both models, then a fresh
    // request of them; the request's result.
    bool Reload() override;
    // Class 1 to the drive; after a feedback input's write also the
    // application's source-dependent data.
    bool Apply() override;
    void Cancel() override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;

    // A new device of this role for the input, with its first sensor set up.
    virtual std::unique_ptr<qvx_drive::Device> CreateRoleDevice() = 0;
    // The device GetDevice puts in place: this role's device with what the
    // drive holds for the input in it where the drive keeps it, so that no
    // default the user never saw is shown or written; by default the role
    // device. Null: the role device.
    virtual std::unique_ptr<qvx_drive::Device> CreateHeldDevice();
    // The unit of the scaled value.
    virtual std::string GetScaledUnitsLabel() = 0;

    // The model device that serves the input in this role, made (and put in
    // place of the input's other device) when needed.
    qvx_drive::Device* GetDevice();

    // Kinds 0 and 2, the feedback roles.
    static bool IsFeedbackKind(int kind);
    // Kinds 1, 3 and 4, the command roles.
    static bool IsCommandKind(int kind);

    int GetInput() const { return m_input; }
    int GetList() const { return m_list; }
    int GetKind() const { return m_kind; }

protected:
    // The first sensor's linear calibration of GetDevice (), null when none.
    qvx_drive::LinearCalibration* Calibration();
    // The value in the transfer's range, then offset, scale (never zero) or
    // dead band into the calibration.
    bool StoreCalibrationField(int field, double value);
    // The live value of a field of class 2, or a calibration field of class
    // 1, as the transfer manager shows it (display units).
    double TransferValue(int field);

    // The unit code of volts, the live input's unit.
    static constexpr int kUnitVolt = 21;
    // The linear calibration of the device's first sensor, if any.
    static qvx_drive::LinearCalibration* LinearOf(qvx_drive::Device* device);
    // The registry's name of the unit; empty for none.
    static std::string UnitName(const Unit* unit);

    int m_input;
    int m_list;
    int m_kind;
};

#pragma once

// The drive's current limits: the limiting algorithm, the peak current with
// its time and the continuous current with its foldback time. Entered
// currents are held to the motor's ratings (a permanent-magnet motor's rated
// and continuous currents, an induction motor's no-load and rated line
// currents), allowing half a resolution; opening the editor fits stored
// limits that the motor no longer allows.

#include "app/editors/MotionSettingEditor.h"

namespace qvx_drive {
class CurrentIndicationSettings;
class MotorSettings;
}  // namespace qvx_drive

class CurrentLimitsEditor : public MotionSettingEditor {
public:
    enum Field : int {
        kAlgorithm = 0,
        kPeakCurrent = 1,
        kPeakCurrentTime = 2,
        kContinuousCurrent = 3,
        kFoldbackTime = 4,
    };
    // Algorithm values.
    enum Algorithm : int { kTimeBased = 0, kChargeBased = 1 };
    static constexpr int kTransferClass = 10;

    using MotionSettingEditor::MotionSettingEditor;

    // Always succeeds; an adjustment leaves the notice "Current limits were
    // adjusted for motor parameters".
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool GetEnum(int field, int& value) override;
    bool Validate() override { return true; }
    bool Apply() override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    void Cancel() override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;

private:
    // The resolution of the field's parameter.
    double Resolution(int field);
    qvx_drive::MotorSettings* Motor();
    bool IsInduction();
    bool Refuse(const char* format, int field, double amperes);

    qvx_drive::CurrentIndicationSettings* m_settings = nullptr;
};

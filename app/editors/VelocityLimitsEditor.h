#pragma once

// The drive's velocity limits and windows; field ids are the parameter codes.
// The motor over speed bounds both directional limits (the negative one is
// held as a negative number and shown as its magnitude) and is itself bounded
// by the motor's maximum speed, each allowing half a resolution.

#include "app/editors/MotionSettingEditor.h"
#include "app/model/VelocityIndicationSettings.h"

class VelocityLimitsEditor : public MotionSettingEditor {
public:
    enum Field : int {
        kMotorOverSpeed = 0x330000,
        kZeroVelocityWindow = 0x330001,
        kAtVelocityWindow = 0x330002,
        kFollowingError = 0x330003,
        kPositiveLimit = 0x330004,
        kNegativeLimit = 0x330005,
    };
    static constexpr int kTransferClass = 46;

    using MotionSettingEditor::MotionSettingEditor;

    // Always succeeds; directional limits beyond the over speed are pulled in
    // with a notice.
    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool Reload() override;
    bool Apply() override;
    bool Snapshot() override;
    // The snapshot's values into the edited record, then the class written.
    bool Revert() override;
    bool SetDouble(int field, double value) override;
    int GetTransferId(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;

private:
    double HalfResolution();

    qvx_drive::VelocityIndicationSettings* m_settings = nullptr;
    qvx_drive::VelocityIndicationSettings m_snapshot;
};

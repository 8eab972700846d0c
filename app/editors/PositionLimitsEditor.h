#pragma once

// The measured and target position limits, the position windows and the
// switch that disables the limits; field ids are the parameter codes. A
// maximum below its minimum (or a minimum above its maximum) is refused with
// the order message, which the velocity limits editor of the motor pages
// uses as well.

#include "app/editors/MotionSettingEditor.h"
#include "app/model/PositionIndicationSettings.h"

class PositionLimitsEditor : public MotionSettingEditor {
public:
    enum Field {
        kMaxMeasured = 0x3C0002,
        kMinMeasured = 0x3C0003,
        kInHomeWindow = 0x3C0004,
        kInPositionWindow = 0x3C0005,
        kFollowingErrorWindow = 0x3C0006,
        kMaxTarget = 0x3C0007,
        kMinTarget = 0x3C0008,
        kLimitsEnabled = 0x3C0009,
    };
    static constexpr int kTransferClass = 30;

    using MotionSettingEditor::MotionSettingEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    // The position label for every id but the limits switch; true for any id.
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    // 1 when the limits are enabled.
    bool GetEnum(int field, int& value) override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    bool Apply() override;
    void Cancel() override;
    bool Reload() override;
    bool Snapshot() override;
    // Writes every value of the snapshot back and the class with them.
    bool Revert() override;

    // "<field> must be <relation> than <other>." with both fields' labels,
    // stored as the editor's error text.
    void SetOrderError(int field, int other, const char* relation);

private:
    qvx_drive::PositionIndicationSettings* m_settings = nullptr;
    qvx_drive::PositionIndicationSettings m_snapshot;
};

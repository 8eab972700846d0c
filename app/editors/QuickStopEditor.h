#pragma once

// The deceleration limits of a quick stop in position mode (position loop,
// class 31) and velocity mode (velocity loop, class 47), both of gain set 0;
// field ids are the parameter codes.

#include "app/editors/MotionSettingEditor.h"

class QuickStopEditor : public MotionSettingEditor {
public:
    enum Field {
        kPositionModeDeceleration = 0x440002,
        kVelocityModeDeceleration = 0x440003,
    };
    static constexpr int kPositionLoopClass = 31;
    static constexpr int kVelocityLoopClass = 47;
    static constexpr int kNoTransferClass = 51;

    using MotionSettingEditor::MotionSettingEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    // 31 and 47 for the two codes, 51 (no transfer) for any other id.
    int GetTransferId(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    bool SetDouble(int field, double value) override;
    // Both classes are written; true when both writes succeed.
    bool Apply() override;
    void Cancel() override;
    // True when both reads from the drive and at least one model read
    // succeeded.
    bool Reload() override;
};

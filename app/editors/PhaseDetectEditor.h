#pragma once

// The phase detection limits: the two limit switches the routine may ignore,
// its maximum current, the motion restriction and maximum motion, and the
// settling time. Opening it lowers a maximum current above the drive's peak
// current limit and writes it at once; the auto-commutation procedure takes a
// snapshot before it changes the settings and reverts to it afterwards.

#include "app/editors/MotionSettingEditor.h"
#include "app/model/PhaseDetectSettings.h"

class PhaseDetectEditor : public MotionSettingEditor {
public:
    enum Field {
        kDisablePositiveLimit = 0,
        kDisableNegativeLimit = 1,
        kMaximumCurrent = 2,
        kRestrictMotion = 3,
        kMaximumMotion = 4,
        kSettlingTime = 5,
    };
    static constexpr int kTransferClass = 29;
    static constexpr char kCurrentReducedNotice[] = "Max Current was reduced to the Drive's Peak Current Limit";

    using MotionSettingEditor::MotionSettingEditor;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    // Maximum motion: electrical radians of the motor to the user's position.
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    bool GetEnum(int field, int& value) override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    bool Apply() override;
    void Cancel() override;
    bool Reload() override;
    bool Snapshot() override;
    // Puts the snapshot back and writes it when the edits differ from it.
    bool Revert() override;

    // For the view: A enables the limit check boxes and "Restrict Motion",
    // B the start button (worked out at Open).
    bool GetFlagA() const { return m_flagA; }
    bool GetFlagB() const { return m_flagB; }

private:
    void WorkOutFlags();
    // Motor feedback counts per electrical radian; 0 when unknown.
    double CountsPerRadian();

    qvx_drive::PhaseDetectSettings* m_settings = nullptr;
    qvx_drive::PhaseDetectSettings m_snapshot;
    bool m_hasSnapshot = false;
    bool m_flagA = false;
    bool m_flagB = false;
};

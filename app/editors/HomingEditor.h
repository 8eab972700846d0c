#pragma once

// The homing set-up: home position, the two search velocities and the
// acceleration, and the method's parts (index pulse, home switch edge, limit
// switch, final direction), which together name the drive's method number.

#include "app/editors/MotionSettingEditor.h"

namespace qvx_drive {
class HomingSettings;
}

class HomingEditor : public MotionSettingEditor {
public:
    enum Field {
        kHomePosition = 0,
        kFastVelocity = 1,
        kSlowVelocity = 2,
        kAcceleration = 3,
        kMethod = 4,
        kIndex = 5,
        kHomeEdge = 6,
        kLimitSwitch = 7,
        kDirection = 8,
    };
    static constexpr int kTransferClass = 21;
    static constexpr char kIndexDisabledNotice[] = "Home to Index disabled.";

    using MotionSettingEditor::MotionSettingEditor;

    // Takes the edited homing settings and works out whether the position
    // feedback offers an index; a home-to-index the feedback cannot serve is
    // cleared with a notice. When the drive cannot be asked, nothing is
    // cleared and the server's message is the error text.
    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    bool GetInt(int field, int& value) override;
    bool GetEnum(int field, int& value) override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    // The parts must name a homing method.
    bool Validate() override;
    bool Apply() override;
    void Cancel() override;
    bool Reload() override;

    bool IsIndexAvailable() const { return m_indexAvailable; }

private:
    // Whether the position feedback offers an index; `known` false when the
    // drive could not be asked.
    bool FindIndex(bool& known);

    qvx_drive::HomingSettings* m_settings = nullptr;
    bool m_indexAvailable = false;
};

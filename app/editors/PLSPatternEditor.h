#pragma once

// One pattern of the programmable limit switch: enable, level, trigger,
// width by position or by time, its edges, pulse width and repeats. It edits
// the pattern in the edited model only; the view's ProgLimitSwitchEditor
// writes and reverts the class.

#include "app/editors/MotionSettingEditor.h"

namespace qvx_drive {
class PLSPattern;
class ProgLimitSwitchSettings;
}  // namespace qvx_drive

class PLSPatternEditor : public MotionSettingEditor {
public:
    enum Field {
        kEnable = 0,
        kLevel = 1,
        kTrigger = 2,
        kWidth = 3,
        kLowerEdge = 4,
        kUpperEdge = 5,
        kPulseWidth = 6,
        kInfiniteRepeat = 7,
        kRepeats = 8,
        kRepeatDelta = 9,
    };
    static constexpr int kTransferClass = 35;
    static constexpr int kMaxRepeats = 255;
    static constexpr char kRepeatsError[] = "Repeat Count must be between 0 and 255.";

    using MotionSettingEditor::MotionSettingEditor;

    // 0 or 1; set by the creating pane before Open.
    void SetSwitchIndex(int index) { m_index = index == 1 ? 1 : 0; }
    int GetSwitchIndex() const { return m_index; }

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
    bool SetInt(int field, int value) override;
    bool SetEnum(int field, int value) override;
    bool Validate() override { return true; }
    // Nothing to write here: the switch editor writes the class.
    bool Apply() override { return true; }

private:
    qvx_drive::ProgLimitSwitchSettings* m_settings = nullptr;
    qvx_drive::PLSPattern* m_pattern = nullptr;
    int m_index = 0;
};

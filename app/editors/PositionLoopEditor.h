#pragma once

// Live tuning of the position loop gains of one gain set, with the position
// preset; field ids are the parameter codes of gain set 0. Every accepted
// value is written to the drive at once.

#include <cstdint>

#include "app/editors/MotionSettingEditor.h"
#include "app/model/PositionLoopSettings.h"

class LogScaleTable;

class PositionLoopEditor : public MotionSettingEditor {
public:
    enum Field {
        kKp = 0x10000,
        kKi = 0x10001,
        kKd = 0x10002,
        kVff = 0x10003,
        kAff = 0x10004,
        kPreset = 0x3C0000,
    };
    static constexpr int kPositionLoopClass = 31;
    static constexpr int kPositionIndicationClass = 30;
    // Gain set 1's codes lie this far above gain set 0's.
    static constexpr int kSecondSetOffset = 7;

    using MotionSettingEditor::MotionSettingEditor;

    // 0 or 1; set by the creating pane before Open.
    void SetGainSet(int index) { m_gainSet = index == 1 ? 1 : 0; }
    int GetGainSet() const { return m_gainSet; }

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    // The position label for the preset, empty for the gains; always true.
    bool GetFieldUnits(int field, std::string& text) override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;
    double ToDisplay(int field, double value) override;
    double FromDisplay(int field, double value) override;
    bool GetDouble(int field, double& value) override;
    // Stores the value and writes its class at once: the write's result.
    bool SetDouble(int field, double value) override;
    void Cancel() override;
    bool Reload() override;
    bool Snapshot() override;
    // Puts the snapshot's gains and preset back, each class written once and
    // only when it changed.
    bool Revert() override;

    // Builds a slider's scale from the gain's resolution up to its maximum.
    void ConfigureSlider(int field, LogScaleTable& table, int steps);

private:
    qvx_drive::PositionLoopSettings* Gains();

    int m_gainSet = 0;
    qvx_drive::PositionLoopSettings m_snapshot;
    int32_t m_snapshotPreset = 0;
    bool m_hasSnapshot = false;
};

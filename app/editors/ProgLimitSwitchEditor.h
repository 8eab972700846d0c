#pragma once

// The programmable limit switches' shared settings: the signal that drives
// them, rollover mode and the rollover distance. The two switch patterns are
// edited by PLSPatternEditor; this editor writes and reverts the class for
// all of them.

#include "app/editors/MotionSettingEditor.h"

namespace qvx_drive {
class ProgLimitSwitchSettings;
}

class ProgLimitSwitchEditor : public MotionSettingEditor {
public:
    enum Field {
        kSignal = 0,
        kMode = 1,
        kRollover = 2,
    };
    static constexpr int kTransferClass = 35;
    static constexpr char kRolloverError[] =
        "In rollover mode, the edges and repeat delta\nmust be between 0 and the rollover distance.";

    using MotionSettingEditor::MotionSettingEditor;

    // Takes the edited switch settings; names the signal entries after the
    // measured and demanded position signals of the catalog the first time.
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
    // "Mode" reads 1 in rollover mode.
    bool GetEnum(int field, int& value) override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    // In rollover mode both patterns' edges must lie within 0 and the
    // rollover distance and their repeat deltas must not exceed it.
    bool Validate() override;
    bool Apply() override;
    void Cancel() override;

private:
    qvx_drive::ProgLimitSwitchSettings* m_settings = nullptr;
};

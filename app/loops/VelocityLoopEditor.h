#pragma once

// Live tuning of the velocity loop gains of one gain set: Kp, Ki, Kd and the
// acceleration feed-forward, each written to the drive the moment it is set
// (transfer class 47, parameter by parameter). Field ids are the gain-set-0
// codes; gain set 1's codes lie 5 above. Revert puts back the gains of the
// snapshot taken from the drive values.

#include <memory>

#include "app/framework/editing/TransferEditor.h"

class LogScaleTable;

namespace qvx_drive {
class VelocityLoopSettings;
}

class VelocityLoopEditor : public TransferEditor {
public:
    enum Field {
        kKp = 0x1F0002,
        kKi = 0x1F0003,
        kKd = 0x1F0004,
        kAff = 0x1F0005,
    };
    static constexpr int kTransferClass = 47;
    static constexpr int kSecondSetOffset = 5;

    VelocityLoopEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);
    ~VelocityLoopEditor() override;

    // 0 or 1; set by the creating view before Open.
    void SetGainSet(int index) { m_gainSet = index == 1 ? 1 : 0; }
    int GetGainSet() const { return m_gainSet; }
    // The field's code in the editor's gain set.
    int MapGainSetCode(int field) const;

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    // The server's cached values into both models, then a new read of the
    // drive; true when both reads were asked for successfully.
    bool Reload() override;
    bool Snapshot() override;
    // The snapshot's gains back into the edited model and the drive when
    // they differ; then not modified and the bound window told (wParam 0).
    bool Revert() override;
    // Range check, then the value into the edited model and the write.
    bool SetDouble(int field, double value) override;
    int GetTransferId(int field) override;

    void ConfigureSlider(int field, LogScaleTable& table, int count);

private:
    qvx_drive::VelocityLoopSettings* Edited();

    int m_gainSet = 0;
    std::unique_ptr<qvx_drive::VelocityLoopSettings> m_snapshot;
};

#pragma once

// The editor of one bi-quad filter stage of one drive configuration: where
// the stage sits in the control chain (field 0, through the drive
// configuration, class 13) and its gain and coefficients (fields 1 to 6,
// through the bi-quad filters, class 4). Nothing reaches the drive before
// Apply, which writes the configuration block and then the filter block.

#include "app/framework/editing/TransferEditor.h"
#include "app/model/ParameterCodes.h"

namespace qvx_drive {
class BiquadFilter;
class CommandConfiguration;
}  // namespace qvx_drive

class BiquadEditor : public TransferEditor {
public:
    enum Field { kLocation = 0, kGain = 1, kB0 = 2, kB1 = 3, kB2 = 4, kA1 = 5, kA2 = 6 };
    static constexpr int kConfigurationClass = 13;
    static constexpr int kBiquadClass = 4;
    static constexpr int kFirstCode = qvx_drive::codes::kBiquadFirstCode;

    BiquadEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);

    bool Open() override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetDouble(int field, double& value) override;
    bool GetEnum(int field, int& value) override;
    bool Validate() override;
    bool Reload() override { return false; }
    bool Snapshot() override { return false; }
    bool Apply() override;
    bool SetDouble(int field, double value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;
    void Cancel() override;
    int GetTransferId(int field) override;
    int MapFieldToCode(int field) override;

    // Binds the configuration (0 or 1) and the stage (0 to 5) of the edited
    // model; out-of-range indexes bind nothing.
    void SelectFilter(int configuration, int stage);

    int GetConfiguration() const { return m_configuration; }
    int GetStage() const { return m_stage; }
    // The stage's location in the bound configuration, 0 when unbound.
    int GetLocation() const;

private:
    int m_configuration = 0;
    int m_stage = 0;
    qvx_drive::BiquadFilter* m_filter = nullptr;
    qvx_drive::CommandConfiguration* m_commandConfiguration = nullptr;
};

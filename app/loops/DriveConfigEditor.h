#pragma once
// The editor behind the command source view: the loop configuration, the
// gain set and the command source of one drive configuration in the edited
// model (transfer class 13). Choosing a source only records it as pending;
// the view's set-up pane or its own handling sets the source slot.

#include "app/framework/editing/TransferEditor.h"

namespace qvx_drive {
class CommandConfiguration;
}

class DriveConfigEditor : public TransferEditor {
public:
    enum Field : int { kLoopConfiguration = 0, kGainSet = 1, kCommandSource = 2 };
    static constexpr int kTransferClass = 13;
    // The host-library option; a source of that kind reads as one only when
    // the drive has the option and the project is configured for it.
    static constexpr int kOrvaneOptionCode = 0x240029;

    using TransferEditor::TransferEditor;

    void SetConfigurationIndex(int index) { m_index = index; }
    int GetConfigurationIndex() const { return m_index; }
    qvx_drive::CommandConfiguration* GetConfiguration() const { return m_configuration; }
    int GetPendingSourceKind() const { return m_pendingKind; }

    bool Open() override;
    bool Apply() override;
    int GetTransferId(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool IsFieldEnabled(int field) override;
    bool Validate() override { return true; }
    bool Reload() override { return false; }
    bool Snapshot() override { return false; }
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;

private:
    int m_index = 0;
    qvx_drive::CommandConfiguration* m_configuration = nullptr;
    int m_pendingKind = 0;
};

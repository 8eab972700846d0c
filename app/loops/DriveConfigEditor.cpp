/*
 * Exposes three settings of one drive configuration through generic enum and integer accessors.
 * Open loads the transfer class and looks up the configuration; while that pointer is null, the
 * value accessors fail. Loop kind and gain set go straight into the configuration, but a chosen
 * command source is only held as pending and shows while source slot 0 reads as empty. Apply then
 * writes the transfer class.
 */
#include "app/loops/DriveConfigEditor.h"

#include "app/loops/CommandSourceServices.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"

namespace {

// List position and stored value differ: the third entry has the value 4 and the fourth the value
// 3.
const QVXDataEditor::EnumEntries& LoopEntries()
{
    static const QVXDataEditor::EnumEntries entries{
        {1, "Current"}, {2, "Velocity"}, {4, "Position Around Velocity"}, {3, "Position Around Current"}};
    return entries;
}

// Communication Channel has to stay last, because GetEnumEntries removes the final entry for a
// private label.
const QVXDataEditor::EnumEntries& SourceEntries()
{
    static const QVXDataEditor::EnumEntries entries{
        {0, "No Command"},        {1, "Analog Input"},     {11, "Step & Direction"},    {9, "PWM & Direction"},
        {2, "Encoder Following"}, {10, "Interface Input"}, {7, "Communication Channel"}};
    return entries;
}

bool PrivateLabelled()
{
    ICommandSourceServices* services = GetCommandSourceServices();
    return services != nullptr && services->IsPrivateLabel();
}

bool OrvaneEnabled()
{
    ICommandSourceServices* services = GetCommandSourceServices();
    return services != nullptr && services->IsOrvaneEnabled();
}

}  // namespace

// The configuration index must be set before this call, since the lookup happens only here.
// Without a manager or model it still returns true, but the configuration stays null and the
// accessors return false.
bool DriveConfigEditor::Open()
{
    m_pendingKind = 0;
    m_configuration = nullptr;
    if (transferManager == nullptr || editedModel == nullptr)
        return true;
    transferManager->EnsureTransfer(kTransferClass);
    m_configuration = editedModel->GetControl().GetDriveConfiguration().GetConfiguration(m_index);
    return true;
}

bool DriveConfigEditor::Apply()
{
    return transferManager != nullptr && transferManager->WriteTransfer(kTransferClass, false, false);
}

int DriveConfigEditor::GetTransferId(int)
{
    return kTransferClass;
}

bool DriveConfigEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    switch (field) {
    case kLoopConfiguration:
        text = "Loop Configuration";
        return true;
    case kGainSet:
        text = "Gain Set";
        return true;
    case kCommandSource:
        text = "Command Source";
        return true;
    default:
        return false;
    }
}

bool DriveConfigEditor::IsFieldEnabled(int)
{
    return true;
}

bool DriveConfigEditor::GetEnum(int field, int& value)
{
    if (m_configuration == nullptr)
        return false;
    if (field == kLoopConfiguration) {
        value = m_configuration->GetLoopKind();
        return true;
    }
    if (field != kCommandSource)
        return false;
    const qvx_drive::ControlSource* source = m_configuration->GetSource(0);
    int kind = source != nullptr ? source->GetKind() : 0;
    // A library source reads as no command unless the drive has the option and the services report
    // it enabled.
    if (kind == qvx_drive::kSourceLibraryCommand) {
        qvx_drive::IParamTransfer* transfer =
            transferManager != nullptr ? transferManager->GetParamTransfer() : nullptr;
        const bool available = transfer != nullptr && transfer->IsAvailable(kOrvaneOptionCode);
        if (!available || !OrvaneEnabled())
            kind = 0;
    }
    // A real source wins over a pending one: with slot 0 empty and 9 pending the result is 9, but
    // with kind 2 in the slot it is 2.
    value = kind == 0 ? m_pendingKind : kind;
    return true;
}

bool DriveConfigEditor::SetEnum(int field, int value)
{
    if (m_configuration == nullptr)
        return false;
    if (field == kLoopConfiguration) {
        m_configuration->SetLoopKind(value);
        // A source chosen before the loop kind changed is dropped and has to be chosen again.
        m_pendingKind = 0;
        return true;
    }
    if (field == kCommandSource) {
        m_pendingKind = value;
        return true;
    }
    return false;
}

bool DriveConfigEditor::GetInt(int field, int& value)
{
    if (field != kGainSet || m_configuration == nullptr)
        return false;
    value = m_configuration->GetGainSet();
    return true;
}

bool DriveConfigEditor::SetInt(int field, int value)
{
    if (field != kGainSet || m_configuration == nullptr)
        return false;
    m_configuration->SetGainSet(value);
    return true;
}

bool DriveConfigEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kLoopConfiguration) {
        entries = LoopEntries();
        return true;
    }
    if (field != kCommandSource)
        return false;
    entries = SourceEntries();
    // The removal touches the caller's copy, not the shared static list.
    if (PrivateLabelled())
        entries.pop_back();
    return true;
}

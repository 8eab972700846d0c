/*
 * Reads and writes the four velocity loop gains of one gain set through the transfer manager. The
 * gain table ties each field id to a label, a getter and a setter, and a field absent from it is
 * refused. A new value goes into the edited model first and is then transferred to the drive.
 * Snapshot copies from the drive model, while Revert writes that copy into the edited model, so
 * the two must work on the same gain set index.
 */
#include "app/loops/VelocityLoopEditor.h"

#include <array>
#include <cmath>

#include "app/editors/LogScaleTable.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

using Settings = qvx_drive::VelocityLoopSettings;

struct GainRow {
    int field;
    const char* label;
    double (Settings::*get)() const;
    void (Settings::*set)(double);
};

// Revert walks these rows to put gains back, so a gain left out here would neither be accepted by
// SetDouble nor restored.
constexpr std::array<GainRow, 4> kGains{{
    {VelocityLoopEditor::kKp, "Kp", &Settings::GetProportionalGain, &Settings::SetProportionalGain},
    {VelocityLoopEditor::kKi, "Ki", &Settings::GetIntegralGain, &Settings::SetIntegralGain},
    {VelocityLoopEditor::kKd, "Kd", &Settings::GetDerivativeGain, &Settings::SetDerivativeGain},
    {VelocityLoopEditor::kAff, "Aff", &Settings::GetAccelerationFeedForward, &Settings::SetAccelerationFeedForward},
}};

const GainRow* FindGain(int field)
{
    for (const GainRow& row : kGains) {
        if (row.field == field) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

VelocityLoopEditor::VelocityLoopEditor(IDriveAdapter* adapter_, qvx_drive::TransferManager* manager)
    : TransferEditor(adapter_, manager)
{
}

VelocityLoopEditor::~VelocityLoopEditor() = default;

int VelocityLoopEditor::MapGainSetCode(int field) const
{
    // For gain set 1, Kp becomes 0x1F0002 + 5 = 0x1F0007 and Aff becomes 0x1F000A; set 0 ends at
    // 0x1F0005, so the two ranges do not overlap.
    return m_gainSet == 1 ? field + kSecondSetOffset : field;
}

qvx_drive::VelocityLoopSettings* VelocityLoopEditor::Edited()
{
    // Null when there is no edited model or it lacks this gain set, so callers test the result.
    // The pointer leads into the model, which keeps ownership.
    qvx_drive::LoopGainSet* set = editedModel != nullptr ? editedModel->GetControl().GetGainSet(m_gainSet) : nullptr;
    return set != nullptr ? &set->GetVelocityLoop() : nullptr;
}

bool VelocityLoopEditor::Open()
{
    EnsureTransfers({kTransferClass});
    return true;
}

bool VelocityLoopEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    const GainRow* row = FindGain(field);
    if (row == nullptr) {
        return false;
    }
    text = row->label;
    return true;
}

bool VelocityLoopEditor::GetDouble(int field, double& value)
{
    if (FindGain(field) == nullptr || transferManager == nullptr) {
        return false;
    }
    // The value is asked of the transfer manager under the mapped code and not of Edited(), so a
    // missing edited model does not make this read fail.
    transferManager->SetSelectEdited(kTransferClass, 1);
    value = transferManager->GetValue(kTransferClass, MapGainSetCode(field), 1.0);
    return true;
}

bool VelocityLoopEditor::Reload()
{
    if (transferManager == nullptr) {
        return false;
    }
    const bool read = transferManager->ReadTransfer(kTransferClass, 0);
    // The revert follows only a successful read; the drive is asked again below in either case.
    if (read) {
        transferManager->RevertTransfer(kTransferClass);
    }
    const bool asked = transferManager->ReadFromDrive(kTransferClass, false);
    return read && asked;
}

bool VelocityLoopEditor::Snapshot()
{
    const qvx_drive::LoopGainSet* set =
        driveModel != nullptr ? driveModel->GetControl().GetGainSet(m_gainSet) : nullptr;
    // Nothing to copy counts as success, and a snapshot taken earlier stays as it was.
    if (set == nullptr) {
        return true;
    }
    if (m_snapshot == nullptr) {
        m_snapshot = std::make_unique<qvx_drive::VelocityLoopSettings>();
    }
    m_snapshot->CopyFrom(set->GetVelocityLoop());
    return true;
}

bool VelocityLoopEditor::Revert()
{
    qvx_drive::VelocityLoopSettings* edited = Edited();
    bool written = true;
    // With no snapshot, or with settings equal to it, the drive is not written and only the
    // modified state is cleared.
    if (edited != nullptr && m_snapshot != nullptr && !edited->Equals(*m_snapshot)) {
        for (const GainRow& row : kGains) {
            ((*edited).*(row.set))(((*m_snapshot).*(row.get))());
        }
        written = transferManager != nullptr && transferManager->WriteTransfer(kTransferClass, true, false);
        // A refused write returns before SetModified, so the editor is not marked as unmodified.
        if (!written) {
            return false;
        }
    }
    SetModified(false);
    QVXDataEditor::Revert();
    return written;
}

bool VelocityLoopEditor::SetDouble(int field, double value)
{
    const GainRow* row = FindGain(field);
    qvx_drive::VelocityLoopSettings* edited = Edited();
    // A value that is not a number passes the range check: it is refused by
    // name, so that it never reaches the model.
    if (row == nullptr || edited == nullptr || !std::isfinite(value) || !CheckValueInRange(field, value)) {
        return false;
    }
    ((*edited).*(row->set))(value);
    // The edited model already holds the value here; false then means that the transfer failed or
    // that there is no manager.
    return transferManager != nullptr && transferManager->WriteTransfer(kTransferClass, true, false);
}

int VelocityLoopEditor::GetTransferId(int)
{
    return kTransferClass;
}

void VelocityLoopEditor::ConfigureSlider(int field, LogScaleTable& table, int count)
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // Without a manager the table is built from a resolution and maximum of 0. The minimum of the
    // range is not passed on.
    if (transferManager != nullptr) {
        transferManager->GetRange(kTransferClass, MapGainSetCode(field), &resolution, &minimum, &maximum);
    }
    table.Build(resolution, maximum, count);
}

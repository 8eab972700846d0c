#pragma once
// The input set-up pane that the current limits and temperature pages embed
// over a placeholder of their template, for the source type chosen in their
// combo box (item 0 none, 1 analog input, 2 interface input), given the
// purpose the chosen input serves (5 current-limit scaling input, 6 motor
// temperature input). The pane writes its choice into the edited model's
// drive configuration.

#include "platform/ui/UiDefs.h"

class CCSConfigPane;
class CQVXSetupView;

namespace qvx_drive {
class DriveConfigurationSettings;
class TransferManager;
}  // namespace qvx_drive

class CInputSetupSlot {
public:
    // Purposes of the embedded pane (its source target).
    static constexpr int kCurrentLimitScaling = 5;
    static constexpr int kMotorTemperature = 6;

    CInputSetupSlot(CQVXSetupView& view, int placeholderId, int purpose);
    ~CInputSetupSlot();
    CInputSetupSlot(const CInputSetupSlot&) = delete;
    CInputSetupSlot& operator=(const CInputSetupSlot&) = delete;

    CCSConfigPane* GetPane() const { return m_pane; }
    // The combo item the pane was made for.
    int GetItem() const { return m_item; }

    // Leaving the present source type empties the source the present pane
    // writes (no stale source stays behind); the pane is removed and the
    // pane of `item` (none for item 0) embedded, editing `settings`.
    void Select(int item, qvx_drive::DriveConfigurationSettings* settings);
    // Removes and destroys the pane; the model keeps what it holds.
    void Remove();

    // The source of the purpose's slot, as edited and as in the drive:
    // true when they differ and the manager approves the change of the
    // drive configuration (class 13), or when they do not differ.
    bool ApproveSourceChange(qvx_drive::TransferManager& manager) const;
    // Writes an edited source of the purpose's slot: the drive
    // configuration, then, when the source's kind changed, the device of
    // the drive's former source. False when a write failed (the manager
    // told of it).
    bool WriteSource(qvx_drive::TransferManager& manager) const;
    // Puts the drive's source of the slot back into the edited model: a
    // source that was not applied is dropped.
    void DropUnappliedSource(qvx_drive::TransferManager& manager) const;

private:
    void Destroy();
    // The drive configuration's slot of the purpose.
    int Slot() const;

    CQVXSetupView& m_view;
    int m_placeholderId;
    int m_purpose;
    int m_item = 0;
    CCSConfigPane* m_pane = nullptr;
};

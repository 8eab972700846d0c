/*
 * Compares pending and written settings with what the host library can work with. ApproveChange
 * runs before a change: it tests the edited model, asks the user when something clashes, and on No
 * puts the clashing settings back. TransferWritten runs after the write and turns the Orvane
 * option off if a clash remains. Both do nothing while the option is off.
 */
#include "app/framework/controls/OrvaneConfigMonitor.h"

#include <algorithm>
#include <array>

#include "app/framework/controls/DisableOrvaneDialog.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"

namespace {

// The events whose actions the host library handles itself.
constexpr std::array<int, 10> kCompatibleEvents = {1, 38, 39, 43, 44, 48, 49, 64, 65, 67};
// The option byte that marks an event the host library takes over.
constexpr int kHostOptionByte = 5;

}  // namespace

OrvaneConfigMonitor::OrvaneConfigMonitor(qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveModel,
                                         qvx_drive::DriveModel* editedModel, IsEnabledFn isEnabled,
                                         SetEnabledFn setEnabled)
    : m_manager(manager),
      m_driveModel(driveModel),
      m_editedModel(editedModel),
      m_isEnabled(std::move(isEnabled)),
      m_setEnabled(std::move(setEnabled))
{
    // The manager is used at once and must not be null.
    m_manager->EnsureTransfer(kStartupOptionsClass);
    m_manager->EnsureTransfer(kEventActionsClass);
    m_manager->Subscribe(this, {kStartupOptionsClass, kEventActionsClass});
}

bool OrvaneConfigMonitor::IsIncompatible(const qvx_drive::EventActionEntry& entry)
{
    const bool handled =
        std::find(kCompatibleEvents.begin(), kCompatibleEvents.end(), entry.GetIndex()) != kCompatibleEvents.end();
    // An entry clashes only when these four conditions hold together: event 38 passes with any
    // action because it is in the list, and event 2 passes as long as its action is 0.
    return !handled && entry.GetAllowedActions() != 0 && entry.GetOptionByte(kHostOptionByte) && entry.GetAction() != 0;
}

std::vector<int> OrvaneConfigMonitor::IncompatibleEvents(qvx_drive::DriveModel& model) const
{
    std::vector<int> events;
    const qvx_drive::EventActionSettings& actions = model.GetMonitoring().GetEventActions();
    for (int event = 0; event < qvx_drive::EventActionSettings::kEventCount; ++event) {
        const qvx_drive::EventActionEntry* entry = actions.GetEntry(event);
        // Events without an entry are skipped, so every number returned has an entry in the model
        // that was searched.
        if (entry && IsIncompatible(*entry))
            events.push_back(event);
    }
    return events;
}

bool OrvaneConfigMonitor::StartupBreaksOrvane(qvx_drive::DriveModel& model)
{
    // The first and the fourteenth byte of the start-up options: software
    // enable at power-up and the motion engine's start.
    const qvx_drive::StartupOptionsSettings& options = model.GetControl().GetStartupOptions();
    return options.GetSoftwareEnable() || options.GetMotionEngineEnable();
}

bool OrvaneConfigMonitor::AskToContinue()
{
    CDisableOrvaneDialog dialog(nullptr);
    return dialog.DoModal() == IDOK;
}

bool OrvaneConfigMonitor::ApproveChange(int classNumber)
{
    if (!OrvaneEnabled())
        return true;
    if (classNumber == kEventActionsClass) {
        const std::vector<int> events = IncompatibleEvents(*m_editedModel);
        // The question appears only when the list is not empty.
        if (events.empty() || AskToContinue())
            return true;
        qvx_drive::EventActionSettings& edited = m_editedModel->GetMonitoring().GetEventActions();
        const qvx_drive::EventActionSettings& drive = m_driveModel->GetMonitoring().GetEventActions();
        // Only the clashing events go back to the drive's settings; other edits stay. With events
        // 2 and 38 edited and only 2 clashing, the edit of 38 survives. The drive's model must
        // have entries for the same events.
        for (int event : events)
            edited.GetEntry(event)->CopyFrom(*drive.GetEntry(event));
        return false;
    }
    if (classNumber == kStartupOptionsClass) {
        if (!StartupBreaksOrvane(*m_editedModel) || AskToContinue())
            return true;
        qvx_drive::StartupOptionsSettings& options = m_editedModel->GetControl().GetStartupOptions();
        // Both flags are cleared, not copied from the drive: both off is the one state that
        // StartupBreaksOrvane accepts.
        options.SetSoftwareEnable(false);
        options.SetMotionEngineEnable(false);
        return false;
    }
    return true;
}

bool OrvaneConfigMonitor::TransferWritten(int classNumber)
{
    if (!OrvaneEnabled())
        return true;
    bool turnOff = false;
    if (classNumber == kStartupOptionsClass)
        turnOff = StartupBreaksOrvane(*m_driveModel);
    else if (classNumber == kEventActionsClass)
        turnOff = !IncompatibleEvents(*m_editedModel).empty();
    // The callback may be empty, and then the option stays as it is. The result is true either
    // way.
    if (turnOff && m_setEnabled)
        m_setEnabled(false);
    return true;
}

bool OrvaneConfigMonitor::TransferRead(int)
{
    return true;
}

#pragma once
// Guards the configuration's compatibility with the Orvane host library:
// while the application's Orvane option is on, a change of the start-up
// options (class 39) or of the event actions (class 16) that breaks it is
// asked about first, and once such a change is written the option is turned
// off. With the option off every change is approved.

#include <functional>
#include <vector>

#include "app/model/transfer/ITransferSubscriber.h"

namespace qvx_drive {
class DriveModel;
class EventActionEntry;
class TransferManager;
}  // namespace qvx_drive

class OrvaneConfigMonitor : public qvx_drive::ITransferSubscriber {
public:
    static constexpr int kStartupOptionsClass = 39;
    static constexpr int kEventActionsClass = 16;

    // The application's Orvane option: whether it is on, and turning it off
    // (which writes the option to the drive).
    using IsEnabledFn = std::function<bool()>;
    using SetEnabledFn = std::function<void(bool)>;

    // Makes sure classes 39 and 16 exist and subscribes to both; the manager
    // owns the monitor from then on.
    OrvaneConfigMonitor(qvx_drive::TransferManager* manager, qvx_drive::DriveModel* driveModel,
                        qvx_drive::DriveModel* editedModel, IsEnabledFn isEnabled, SetEnabledFn setEnabled);

    bool ApproveChange(int classNumber) override;
    bool TransferWritten(int classNumber) override;
    bool TransferRead(int classNumber) override;

    // An event-action entry that the host library cannot work with.
    static bool IsIncompatible(const qvx_drive::EventActionEntry& entry);

protected:
    // Shows "Disable Orvane"; true when the user continues (Yes).
    virtual bool AskToContinue();

private:
    bool OrvaneEnabled() const { return m_isEnabled && m_isEnabled(); }
    std::vector<int> IncompatibleEvents(qvx_drive::DriveModel& model) const;
    static bool StartupBreaksOrvane(qvx_drive::DriveModel& model);

    qvx_drive::TransferManager* m_manager;
    qvx_drive::DriveModel* m_driveModel;
    qvx_drive::DriveModel* m_editedModel;
    IsEnabledFn m_isEnabled;
    SetEnabledFn m_setEnabled;
};

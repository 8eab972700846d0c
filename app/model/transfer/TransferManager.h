#pragma once

#include "app/model/transfer/TransferClass.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FixedPointFormat;

namespace qvx_drive {

class ClassTransfer;
class ControlSource;
class DriveModel;
class IParamTransfer;
class ITransferSubscriber;

// One per drive: makes the transfers on first use, keeps them for the life
// of the drive's models and offers their operations by class number, with
// the subscribers that watch classes. A class without a transfer (20, a
// number outside 0 to 50, or a class whose factory is not registered)
// answers false, 0, null or nothing. Used from the user-interface thread;
// callers do not overlap calls on one manager.
class TransferManager {
public:
    enum Event { kEventApprove = 0, kEventWritten = 1, kEventRead = 2 };

    TransferManager(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel);
    TransferManager(const TransferManager&) = delete;
    TransferManager& operator=(const TransferManager&) = delete;
    // Deletes the subscribers still registered, then every transfer.
    ~TransferManager();

    // The transfer, created on first request with its dependencies, read
    // into the drive-values model and reverted.
    ClassTransfer* GetTransfer(int cls);
    // The transfer when it exists; never creates.
    ClassTransfer* FindTransfer(int cls) const;
    void EnsureTransfer(int cls);

    bool ApproveChange(int cls);
    // The existing transfer's write; never creates it.
    bool WriteTransfer(int cls, bool perParameter, bool verified);
    // How many writes of this manager answered false so far (a missing
    // transfer counts): the editing framework's apply compares it before and
    // after a page's apply to know that a write failed.
    unsigned GetFailedWriteCount() const { return m_failedWrites; }
    // Why the failed writes failed (the drive's or the server's words, each
    // once, the first few), until taken.
    std::vector<std::string> TakeWriteFailures();
    // Waits until the drive has answered the writes sent so far; a write it
    // did not take counts as a failed write, with its reason.
    bool ConfirmWrites();
    bool ReadTransfer(int cls, int selectEdited);
    bool ReadFromDrive(int cls, bool verified);
    void RevertTransfer(int cls);
    double GetValue(int cls, int code, double displayFactor);
    void GetRange(int cls, int code, double* resolution, double* minimum, double* maximum);
    double GetScale(int cls, int code);
    const FixedPointFormat* GetFormat(int cls, int code);
    void SetSelectEdited(int cls, int select);

    // Tells the watching subscribers of `cls`, in the map's order; the first
    // false ends it and is the result. True without subscribers.
    bool NotifySubscribers(int cls, int event);
    void Subscribe(ITransferSubscriber* subscriber, const std::vector<int>& classes);
    // Null `classes` removes the subscriber's entry at once.
    void Unsubscribe(ITransferSubscriber* subscriber, const std::vector<int>* classes);

    void CreateSourceTransfers();
    void CreateDeviceTransfers();
    bool WriteSourceTransfers();
    bool WriteDeviceTransfer(const ControlSource* source);
    void RereadFeedbackSourceTransfers();

    IParamTransfer* GetParamTransfer() const { return m_paramTransfer; }
    DriveModel* GetDriveModel() const { return m_driveModel; }
    DriveModel* GetEditedModel() const { return m_editedModel; }

private:
    ClassTransfer* CreateTransfer(int cls);
    void EnsureIfMapped(int cls);
    // The existing transfer's whole blocks, verified (WriteTransfer).
    bool WriteBlocksOf(int cls);
    void RereadAndRevert(ClassTransfer* transfer, int cls);

    IParamTransfer* m_paramTransfer;
    DriveModel* m_driveModel;
    DriveModel* m_editedModel;
    std::array<std::unique_ptr<ClassTransfer>, kTransferClassCount> m_transfers;
    std::map<ITransferSubscriber*, std::vector<int>> m_subscribers;
    void CountFailedWrite(std::string reason);

    unsigned m_failedWrites = 0;
    std::vector<std::string> m_failures;
};

}  // namespace qvx_drive

/*
 * Creates the transfers of a drive on demand, keeps one per class, and routes reads, writes and
 * value queries to them by class number. Creating a transfer first brings in its dependencies, and
 * creating the drive configuration also brings in the transfers its sources and device functions
 * call for. Subscribers watch chosen classes: they can veto a change and are told of writes and
 * reads. Failed writes are counted, and their reasons kept until TakeWriteFailures collects them.
 */
#include "app/model/transfer/TransferManager.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferFactory.h"

#include <algorithm>

namespace qvx_drive {

namespace {
namespace transfer_manager {

constexpr int kDriveConfigurationClass = 13;
constexpr int kControlBoardClass = 8;
constexpr int kPdioDeviceClass = 28;
constexpr int kFollowUpClasses[] = {30, 46, 7, 21, 23};
constexpr int kSharedSlots = 10;
constexpr int kConfigurationSlots = 10;
constexpr int kPositionFeedbackSlot = 3;
constexpr int kVelocityFeedbackSlot = 4;

// A missing source gives the same value as a kind without a transfer, so callers have a single
// case to test.
int ClassOfSource(const ControlSource* source)
{
    return source ? SourceKindToTransferClass(source->GetKind()) : kTransferClassCount;
}

}  // namespace transfer_manager
}  // namespace

TransferManager::TransferManager(IParamTransfer* paramTransfer, DriveModel* driveModel, DriveModel* editedModel)
    : m_paramTransfer(paramTransfer),
      m_driveModel(driveModel),
      m_editedModel(editedModel)
{
}

// Subscribers still registered are owned here and deleted; one that has unsubscribed completely is
// not. They go before the transfers, so a subscriber's destructor can still reach those.
TransferManager::~TransferManager()
{
    // A subscriber's destructor may call back into Unsubscribe: it is out of
    // the map before it is deleted.
    while (!m_subscribers.empty()) {
        ITransferSubscriber* subscriber = m_subscribers.begin()->first;
        m_subscribers.erase(m_subscribers.begin());
        delete subscriber;
    }
    for (auto& transfer : m_transfers)
        transfer.reset();
}

// Looks up without creating; GetTransfer is the variant that creates.
ClassTransfer* TransferManager::FindTransfer(int cls) const
{
    return IsTransferClass(cls) ? m_transfers[static_cast<std::size_t>(cls)].get() : nullptr;
}

ClassTransfer* TransferManager::GetTransfer(int cls)
{
    if (!IsTransferClass(cls))
        return nullptr;
    if (ClassTransfer* existing = FindTransfer(cls))
        return existing;
    return CreateTransfer(cls);
}

// The order matters: store, create dependencies, read, revert, attach. Null comes back when no
// factory is registered or the factory makes nothing, and a later request then tries again.
ClassTransfer* TransferManager::CreateTransfer(int cls)
{
    const TransferFactory& factory = GetTransferFactory(cls);
    if (!factory.create)
        return nullptr;
    ClassTransfer* transfer = factory.create(m_paramTransfer, m_driveModel, m_editedModel);
    if (!transfer)
        return nullptr;
    // Stored before anything else, so a dependency leading back finds it.
    m_transfers[static_cast<std::size_t>(cls)].reset(transfer);

    // Asking for class 1 shows the way back: it needs 13, and creating 13 runs
    // CreateSourceTransfers, which may meet class 1 again as a source. It is then found in its
    // slot instead of being created without end.
    const int* dependencies = nullptr;
    const int count = transfer->GetDependencies(&dependencies);
    for (int i = 0; dependencies && i < count; ++i)
        GetTransfer(dependencies[i]);

    // The result of this first read is not used: the transfer stays in place even when the read
    // fails, and subscribers are not told.
    transfer->ReadIntoModel(0);
    transfer->RevertEdits();

    if (factory.attach)
        factory.attach(transfer, *this);
    // The source and device transfers are chosen from the drive model's configuration, so this has
    // to wait until class 13 has been read.
    if (cls == transfer_manager::kDriveConfigurationClass) {
        EnsureTransfer(transfer_manager::kControlBoardClass);
        CreateSourceTransfers();
        CreateDeviceTransfers();
    }
    return transfer;
}

void TransferManager::EnsureTransfer(int cls)
{
    GetTransfer(cls);
}

bool TransferManager::ApproveChange(int cls)
{
    return NotifySubscribers(cls, kEventApprove);
}

// A transfer that was never created is not made here; the call counts as a failed write and
// answers false.
bool TransferManager::WriteTransfer(int cls, bool perParameter, bool verified)
{
    ClassTransfer* transfer = FindTransfer(cls);
    // Only this write's reason may be told with its failure.
    if (m_paramTransfer != nullptr)
        m_paramTransfer->TakeWriteFailure();
    const bool written = transfer != nullptr && transfer->WriteToDrive(perParameter, verified);
    if (!written) {
        CountFailedWrite(m_paramTransfer != nullptr ? m_paramTransfer->TakeWriteFailure() : std::string());
        return false;
    }
    // The write has already happened, so the subscribers' answer does not change the result.
    NotifySubscribers(cls, kEventWritten);
    return true;
}

bool TransferManager::ReadTransfer(int cls, int selectEdited)
{
    ClassTransfer* transfer = GetTransfer(cls);
    if (!transfer)
        return false;
    const bool read = transfer->ReadIntoModel(selectEdited);
    if (read)
        NotifySubscribers(cls, kEventRead);
    return read;
}

// Unlike ReadTransfer, this tells no subscriber.
bool TransferManager::ReadFromDrive(int cls, bool verified)
{
    ClassTransfer* transfer = GetTransfer(cls);
    return transfer ? transfer->ReadFromDrive(verified) : false;
}

void TransferManager::RevertTransfer(int cls)
{
    if (ClassTransfer* transfer = GetTransfer(cls))
        transfer->RevertEdits();
}

double TransferManager::GetValue(int cls, int code, double displayFactor)
{
    ClassTransfer* transfer = GetTransfer(cls);
    return transfer ? transfer->GetValue(code, displayFactor) : 0.0;
}

void TransferManager::GetRange(int cls, int code, double* resolution, double* minimum, double* maximum)
{
    if (ClassTransfer* transfer = GetTransfer(cls)) {
        transfer->GetRange(code, resolution, minimum, maximum);
        return;
    }
    // Without a transfer the outputs are zeroed rather than left unset; null pointers are skipped.
    if (resolution)
        *resolution = 0.0;
    if (minimum)
        *minimum = 0.0;
    if (maximum)
        *maximum = 0.0;
}

double TransferManager::GetScale(int cls, int code)
{
    ClassTransfer* transfer = GetTransfer(cls);
    return transfer ? transfer->GetScale(code) : 0.0;
}

const FixedPointFormat* TransferManager::GetFormat(int cls, int code)
{
    ClassTransfer* transfer = GetTransfer(cls);
    return transfer ? transfer->GetFormat(code) : nullptr;
}

void TransferManager::SetSelectEdited(int cls, int select)
{
    if (ClassTransfer* transfer = GetTransfer(cls))
        transfer->SetSelectEdited(select);
}

// True means that no subscriber objected. The first false answer ends the round, so the
// subscribers after it are not told. The order follows the map, not the order of subscribing.
bool TransferManager::NotifySubscribers(int cls, int event)
{
    if (m_subscribers.empty())
        return true;
    if (event < kEventApprove || event > kEventRead)
        return false;
    // A subscriber may unsubscribe itself or another while it is told: visit
    // a snapshot and skip those no longer watching.
    std::vector<ITransferSubscriber*> watching;
    for (const auto& [subscriber, classes] : m_subscribers) {
        if (std::find(classes.begin(), classes.end(), cls) != classes.end())
            watching.push_back(subscriber);
    }
    for (ITransferSubscriber* subscriber : watching) {
        // The pointer serves as a lookup key before it is used, so a subscriber deleted after
        // unsubscribing during this round is not touched. The class is checked again because one
        // may have dropped just this class.
        const auto entry = m_subscribers.find(subscriber);
        if (entry == m_subscribers.end() ||
            std::find(entry->second.begin(), entry->second.end(), cls) == entry->second.end())
            continue;
        bool answer = true;
        switch (event) {
        case kEventApprove:
            answer = subscriber->ApproveChange(cls);
            break;
        case kEventWritten:
            answer = subscriber->TransferWritten(cls);
            break;
        default:
            answer = subscriber->TransferRead(cls);
            break;
        }
        if (!answer)
            return false;
    }
    return true;
}

// Takes ownership of the subscriber while it has an entry. Classes are merged without duplicates:
// one watching 7 and 8 that subscribes to 8 and 9 ends with 7, 8 and 9. An empty list creates no
// entry, hence no ownership.
void TransferManager::Subscribe(ITransferSubscriber* subscriber, const std::vector<int>& classes)
{
    if (classes.empty())
        return;
    std::vector<int>& watched = m_subscribers[subscriber];
    for (int cls : classes) {
        if (std::find(watched.begin(), watched.end(), cls) == watched.end())
            watched.push_back(cls);
    }
}

// A null list drops the subscriber from all classes. Once its entry is gone, the manager no longer
// deletes it.
void TransferManager::Unsubscribe(ITransferSubscriber* subscriber, const std::vector<int>* classes)
{
    const auto entry = m_subscribers.find(subscriber);
    if (entry == m_subscribers.end())
        return;
    if (!classes) {
        m_subscribers.erase(entry);
        return;
    }
    std::vector<int>& watched = entry->second;
    for (int cls : *classes)
        watched.erase(std::remove(watched.begin(), watched.end(), cls), watched.end());
    // An entry without classes must not remain: NotifySubscribers takes an empty map to mean that
    // nobody is watching, and the destructor deletes whatever is still in it.
    if (watched.empty())
        m_subscribers.erase(entry);
}

void TransferManager::EnsureIfMapped(int cls)
{
    if (cls != kTransferClassCount && !FindTransfer(cls))
        GetTransfer(cls);
}

// Subscribers hear of the read before the edits are reverted, so they may still see the old edited
// values. The revert runs even when the read fails.
void TransferManager::RereadAndRevert(ClassTransfer* transfer, int cls)
{
    if (transfer->ReadIntoModel(0))
        NotifySubscribers(cls, kEventRead);
    transfer->RevertEdits();
}

void TransferManager::CreateSourceTransfers()
{
    const DriveConfigurationSettings& settings = m_driveModel->GetControl().GetDriveConfiguration();
    for (int slot = 0; slot < transfer_manager::kSharedSlots; ++slot)
        EnsureIfMapped(transfer_manager::ClassOfSource(settings.GetSource(slot)));

    for (int index = 0; index < 2; ++index) {
        const CommandConfiguration* configuration = settings.GetConfiguration(index);
        if (!configuration)
            continue;
        for (int slot = 0; slot < transfer_manager::kConfigurationSlots; ++slot) {
            const int cls = transfer_manager::ClassOfSource(configuration->GetSource(slot));
            if (cls == kTransferClassCount)
                continue;
            // An existing transfer is read again just for slot 0. If both configurations have the
            // same class there, the first pass may create it and the second then rereads it.
            if (ClassTransfer* existing = FindTransfer(cls)) {
                if (slot == 0)
                    RereadAndRevert(existing, cls);
            } else {
                GetTransfer(cls);
            }
        }
    }
    for (int cls : transfer_manager::kFollowUpClasses)
        EnsureIfMapped(cls);
}

// Flags may share a class: with 0, 1 and 2 set, class 6 is created once and found the next two
// times.
void TransferManager::CreateDeviceTransfers()
{
    const DriveConfigurationSettings& settings = m_driveModel->GetControl().GetDriveConfiguration();
    for (int flag = 0; flag < DriveConfigurationSettings::kDeviceFunctions; ++flag) {
        if (settings.GetDeviceFlag(flag))
            EnsureIfMapped(DeviceFlagToTransferClass(flag));
    }
    // Requested whatever the flags say.
    EnsureIfMapped(transfer_manager::kPdioDeviceClass);
}

// Writes whole blocks rather than single parameters, with verification.
bool TransferManager::WriteBlocksOf(int cls)
{
    return WriteTransfer(cls, false, true);
}

bool TransferManager::WriteSourceTransfers()
{
    bool result = true;
    const DriveConfigurationSettings& settings = m_driveModel->GetControl().GetDriveConfiguration();
    for (int index = 0; index < 2; ++index) {
        const CommandConfiguration* configuration = settings.GetConfiguration(index);
        const int cls = transfer_manager::ClassOfSource(configuration ? configuration->GetSource(0) : nullptr);
        // The write stands left of the && so that an earlier failure does not skip it.
        if (cls != kTransferClassCount)
            result = WriteBlocksOf(cls) && result;
    }
    // A follow-up class no view has made holds no edit: nothing is written
    // and nothing that failed is told, but the data are not all written
    // either, so what depends on them waits.
    for (int cls : transfer_manager::kFollowUpClasses)
        result = (FindTransfer(cls) != nullptr && WriteBlocksOf(cls)) && result;
    return result;
}

// A source without a transfer has nothing to write, which counts as success.
bool TransferManager::WriteDeviceTransfer(const ControlSource* source)
{
    const int cls = transfer_manager::ClassOfSource(source);
    if (cls == kTransferClassCount)
        return true;
    // WriteTransfer does not create, so the transfer has to exist before the write.
    GetTransfer(cls);
    return WriteBlocksOf(cls);
}

void TransferManager::RereadFeedbackSourceTransfers()
{
    const DriveConfigurationSettings& settings = m_driveModel->GetControl().GetDriveConfiguration();
    for (int slot : {transfer_manager::kPositionFeedbackSlot, transfer_manager::kVelocityFeedbackSlot}) {
        // Both slots may lead to the same class, for instance kinds 3 and 6 to class 18; it is
        // then reread twice.
        const int cls = transfer_manager::ClassOfSource(settings.GetSource(slot));
        if (cls == kTransferClassCount)
            continue;
        if (ClassTransfer* transfer = GetTransfer(cls))
            RereadAndRevert(transfer, cls);
    }
}

// The count covers each failure, the list at most four distinct reasons. Failures with reasons A,
// A, none and B add 4 to the count but leave just A and B in the list.
void TransferManager::CountFailedWrite(std::string reason)
{
    ++m_failedWrites;
    constexpr std::size_t kMaxFailures = 4;
    if (!reason.empty() && m_failures.size() < kMaxFailures &&
        std::find(m_failures.begin(), m_failures.end(), reason) == m_failures.end())
        m_failures.push_back(std::move(reason));
}

// The swap empties the list, so new reasons find room again; the failure count is left as it is.
std::vector<std::string> TransferManager::TakeWriteFailures()
{
    std::vector<std::string> failures;
    failures.swap(m_failures);
    return failures;
}

// Without parameter access there is nothing to confirm, which counts as success. A refused
// confirmation counts as one failed write.
bool TransferManager::ConfirmWrites()
{
    std::string reason;
    if (m_paramTransfer == nullptr || m_paramTransfer->ConfirmWrites(reason))
        return true;
    CountFailedWrite(std::move(reason));
    return false;
}

}  // namespace qvx_drive

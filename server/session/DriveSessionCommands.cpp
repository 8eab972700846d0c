// The session's commands that act on the drive as a whole: store and
// restore, the power bridge, the firmware burn through the engine, and the
// fault actions an event accepts.

#include <algorithm>
#include <thread>

#include "server/blocks/CanOpenCommands.h"
#include "server/blocks/CanOpenParameters.h"
#include "server/blocks/DriveSignatureParameters.h"
#include "server/blocks/RestoreDriveParametersData.h"
#include "server/blocks/StoreDriveParametersData.h"
#include "server/blocks/StoredUserParameters.h"
#include "server/guard/GuardValues.h"
#include "server/session/DriveSession.h"
#include "server/session/SessionBurner.h"
#include "server/session/TicketWaits.h"
#include "server/store/DriveParameterStore.h"

namespace {

using Manager = CCommunicationManager;

// The CiA 402 objects of the bridge commands on CAN.
constexpr uint32_t kControlWordId = 0x470003;
constexpr uint32_t kStatusWordId = 0x4D0000;

// CiA 402 controlwords.
constexpr int32_t kDisableVoltage = 0x00;
constexpr int32_t kShutdown = 0x06;
constexpr int32_t kSwitchOn = 0x07;
constexpr int32_t kEnableOperation = 0x0F;
constexpr int32_t kFaultReset = 0x80;

// CiA 402 statusword bits.
constexpr uint32_t kReadyToSwitchOn = 1u << 0;
constexpr uint32_t kSwitchedOn = 1u << 1;
constexpr uint32_t kFault = 1u << 3;
constexpr uint32_t kSwitchOnDisabled = 1u << 6;

// An event action code: bits 19 and 21.
constexpr uint32_t kEventActionBits = 0x280000;

constexpr uint32_t kProgressCap = 100;

// Everything other than these two types counts as serial, including a type not listed here.
// POWER_LINK is neither serial nor CAN_KVASER, so both bridge commands leave it alone.
bool UsesSerialControlWord(int32_t type)
{
    return type != CAN_KVASER && type != POWER_LINK;
}

void Pause()
{
    std::this_thread::sleep_for(ticket_waits::kCommandPause);
}

}  // namespace

// Stores by one of two routes, chosen by whether the countdown parameter is available, then
// refreshes the signatures. The calling thread sleeps between writes, so the call takes noticeable
// time.
void CDriveSession::StoreDriveParameter()
{
    const bool signature = IsAvailable(CDriveSignatureParameters::kBlockId);
    const bool connected = manager_->IsConnected();
    CStoreDriveParametersData& block = store_->storeDriveParametersData;

    if (IsAvailable(CStoreDriveParametersData::kCountdownId)) {
        block.StartCountdown();
        uint32_t repeat = 0;
        {
            // The count is copied under the lock and the lock released before the loop, so the
            // pauses don't hold up other users of the store.
            std::lock_guard guard(store_->StoreLock());
            repeat = block.repeatCount;
        }
        for (uint32_t i = 0; i < repeat; ++i) {
            // The loop queues the same id every time, so each write carries kNoMerge to remain a
            // request of its own.
            QueueWrite(CStoreDriveParametersData::kCountdownId | Manager::kNoMerge);
            Pause();
        }
    } else {
        for (std::size_t i = 0; i < std::size(qvx::guard::kStoreRestoreSequence); ++i) {
            block.AppendCommand(qvx::guard::kStoreRestoreSequence[i]);
            QueueWrite(CStoreDriveParametersData::kQueueId | Manager::kNoMerge);
            // Pauses fall only between entries: a sequence of three would give two. The signature
            // branch below begins with its own pause.
            if (i + 1 < std::size(qvx::guard::kStoreRestoreSequence))
                Pause();
        }
    }

    // Both flags were taken on entry, before any store command was queued. Only the last of the
    // four reads has a ticket, so it is the only one waited for, and for no longer than
    // kSignatureWait.
    if (signature && connected) {
        Pause();
        manager_->QueueRead(0x660001);
        manager_->QueueRead(0x660002);
        manager_->QueueRead(CDriveSignatureParameters::kNonAxisSignatureId);
        uint32_t ticket = 0;
        int32_t status = 0;
        // The answer lands in the store; its status does not matter here.
        if (QueueVerifiedRead(CDriveSignatureParameters::kAxisSignatureId, &ticket))
            WaitForTicketWithin(ticket, ticket_waits::kSignatureWait, &status);
    }
    QueueWrite(CStoredUserParameters::kBlockId);
}

void CDriveSession::RestoreDriveParameter()
{
    CRestoreDriveParametersData& block = store_->restoreDriveParametersData;
    // Runs ahead of the availability test, so it precedes the queue route as well. In the store
    // command it belongs to the countdown route alone.
    block.StartCountdown();
    if (IsAvailable(CRestoreDriveParametersData::kCountdownId)) {
        uint32_t repeat = 0;
        {
            std::lock_guard guard(store_->StoreLock());
            repeat = block.repeatCount;
        }
        for (uint32_t i = 0; i < repeat; ++i)
            QueueWrite(CRestoreDriveParametersData::kCountdownId | Manager::kNoMerge);
        return;
    }
    // Reached only when the countdown parameter is unavailable. It sends the same sequence as the
    // store command, but through the restore block, and that block and its queue id are what make
    // it a restore.
    for (std::size_t i = 0; i < std::size(qvx::guard::kStoreRestoreSequence); ++i) {
        block.AppendCommand(qvx::guard::kStoreRestoreSequence[i]);
        QueueWrite(CRestoreDriveParametersData::kQueueId | Manager::kNoMerge);
        if (i + 1 < std::size(qvx::guard::kStoreRestoreSequence))
            Pause();
    }
}

// The request is only queued: a return from here doesn't mean that the bridge is already off.
void CDriveSession::CommandDisableBridge()
{
    const int32_t type = manager_->GetInterfaceType();
    if (UsesSerialControlWord(type)) {
        store_->amplifierEnableData.QueueBridgeDisable();
    } else if (type == CAN_KVASER) {
        SetStoreInt(kControlWordId, kDisableVoltage);
        QueueWrite(kControlWordId);
    }
}

void CDriveSession::CommandEnableBridge()
{
    const int32_t type = manager_->GetInterfaceType();
    if (UsesSerialControlWord(type)) {
        store_->amplifierEnableData.QueueBridgeEnable();
        return;
    }
    if (type != CAN_KVASER)
        return;

    // The CiA 402 power-up: from the state the statusword shows to
    // "operation enabled". Each step waits for its request; the statuses do
    // not decide anything, the statusword read does.
    const auto verifiedWrite = [this](int32_t controlWord, std::chrono::milliseconds wait) {
        // A request names only the id, so the value has to be in the store before the write is
        // queued. If queueing fails, there is no ticket to wait for and the power-up goes on to
        // its next step.
        SetStoreInt(kControlWordId, controlWord);
        uint32_t ticket = 0;
        int32_t status = 0;
        if (QueueVerifiedWrite(kControlWordId, &ticket))
            WaitForTicketWithin(ticket, wait, &status);
    };
    const auto readStatusWord = [this]() {
        uint32_t ticket = 0;
        int32_t status = 0;
        if (QueueVerifiedRead(kStatusWordId, &ticket))
            WaitForTicketWithin(ticket, ticket_waits::kLongWait, &status);
        return static_cast<uint32_t>(GetStoreInt(kStatusWordId));
    };

    uint32_t statusWord = readStatusWord();
    // Fault reset acts on the rising edge of controlword bit 7, so 0x00 goes out first to clear
    // that bit before 0x80 sets it. The statusword is then read again because the reset changes
    // the state that the branches below test.
    if ((statusWord & kFault) != 0) {
        verifiedWrite(kDisableVoltage, ticket_waits::kShortWait);
        verifiedWrite(kFaultReset, ticket_waits::kShortWait);
        statusWord = readStatusWord();
    }
    // Worked cases: 0x0040 (switch-on disabled) needs shutdown and then switch-on; 0x0021 (ready)
    // needs only switch-on; 0x0023 (already switched on) matches neither branch and goes straight
    // to enable operation.
    if ((statusWord & kSwitchOnDisabled) != 0 && (statusWord & kReadyToSwitchOn) == 0) {
        verifiedWrite(kShutdown, ticket_waits::kLongWait);
        verifiedWrite(kSwitchOn, ticket_waits::kLongWait);
    } else if ((statusWord & kReadyToSwitchOn) != 0 && (statusWord & kSwitchedOn) == 0) {
        verifiedWrite(kSwitchOn, ticket_waits::kLongWait);
    }
    // This last step is queued without a ticket, so the method returns before the drive has
    // confirmed that operation is enabled.
    SetStoreInt(kControlWordId, kEnableOperation);
    QueueWrite(kControlWordId);
}

bool CDriveSession::SetDisableBridgeOption(int32_t option)
{
    return store_->amplifierEnableData.SetDisableBridgeOption(static_cast<uint32_t>(option));
}

// Null puts the session's own burner back. Another burner is held by plain pointer and not owned,
// so it must outlive its use here.
void CDriveSession::SetFirmwareBurner(IFirmwareBurner* burner)
{
    burnerInUse_ = burner != nullptr ? burner : ownBurner_.get();
}

// The return value is INTERFACE_OK on both paths, so callers must look at burnCode for the
// outcome. A burner that is already updating is not started again and yields ERRORS_INVALID_FILE.
int32_t CDriveSession::BurnFirmwareFile(const std::string& upgradeFileName, const std::string& downgradeFileName,
                                        int32_t reconfigureDrive, int32_t* burnCode)
{
    IFirmwareBurner* burner = burnerInUse_;
    if (burner->IsUpdateInProgress() != 0) {
        *burnCode = ERRORS_INVALID_FILE;
        return INTERFACE_OK;
    }
    BURN_FIRMWARE_CODES code = ERRORS_NO_ERROR;
    burner->BurnFirmwareFile(&code, upgradeFileName, downgradeFileName, reconfigureDrive);
    *burnCode = code;
    return INTERFACE_OK;
}

int32_t CDriveSession::GetFirmwareBurnProgress(int32_t* errorCode, std::string* text)
{
    IFirmwareBurner* burner = burnerInUse_;
    // While no update runs, errorCode and text are left untouched, so the caller should initialise
    // them.
    if (burner->IsUpdateInProgress() == 0)
        return burner->GetIdleProgress();
    // Only the upper end is limited: 130 becomes 100, while a negative value passes through. The
    // explicit template argument is needed because the two operands differ in type.
    const int32_t progress = std::min<int32_t>(burner->GetProgress(), kProgressCap);
    BurnStatus status = burner->GetNextStatus();
    *errorCode = status.code;
    *text = std::move(status.text);
    return progress;
}

uint32_t CDriveSession::FaultActionMask(const ValueCell* values, std::size_t count)
{
    uint32_t mask = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A non-negative remainder: -1 names bit 31.
        const int64_t v = values[i].AsInt64();
        // The remainder keeps the sign of v, hence the added 32: -1 gives -1, then 31, and 35
        // gives 3, then 35, then 3 again. Duplicates set the same bit, and an empty list leaves
        // the mask 0.
        mask |= 1u << static_cast<uint32_t>(((v % 32) + 32) % 32);
    }
    return mask;
}

uint32_t CDriveSession::GetFaultActionsAvailable(uint32_t code)
{
    // Both bits must be set: a code with 0x080000 alone gives 0. A result of 0 can also mean an
    // unavailable code or an empty list.
    if ((code & kEventActionBits) != kEventActionBits || !IsAvailable(code))
        return 0;
    // The entry is kept in a local because the reference to its list on the next line points into
    // it.
    const ParameterEntry entry = store_->GetRequestDescriptor(1, code);
    const auto& values = entry.binding.listValues;
    return FaultActionMask(values.data(), values.size());
}

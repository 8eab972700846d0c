// Mode entry, jogging, homing, quick stop, bridge state and the input
// switches of the drive: on CAN and Powerlink through the CiA 402
// controlword and modes of operation, on the other links through the
// drive's own control words and the active drive mode.
//
// Cached members change under the store's lock, since the communication
// thread unpacks replies into the same members; no wait and no request is
// made while it is held. The drive's control words change only through the
// amplifier enable block, so that each write carries the word queued with
// it. The saved modes of EnterMode have a lock of their own, held only
// while they are read or changed.

#include <mutex>

#include "server/blocks/AmplifierEnableData.h"
#include "server/blocks/CanOpenParameters.h"
#include "server/link/TicketStatus.h"
#include "server/session/DriveSession.h"
#include "server/session/TicketWaits.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kDriveControlId = 0x130017;   // the whole Drive_Control word
constexpr uint32_t kStatusWordId = 0x4D0000;     // CiA 402 statusword
constexpr uint32_t kInputSwitchesId = 0x2F0011;  // P_H_A

// Drive_Control bits.
constexpr uint32_t kMotionEngineBit = 1u << 4;

// Drive_Control_1 bits.
constexpr uint32_t kGainSetBit = 1u << 0;
constexpr uint32_t kProfilerSetBit = 1u << 1;
constexpr uint32_t kModifierSetBit = 1u << 2;
constexpr uint32_t kJogPlusBit = 1u << 3;
constexpr uint32_t kJogMinusBit = 1u << 4;
constexpr uint32_t kJogSelectionShift = 5;
// The selection is two bits wide, so the mask is 0x60; selection 2 lands on it as 0x40.
constexpr uint32_t kJogSelectionMask = 0x3u << kJogSelectionShift;

// CiA 402 controlword bits and words.
constexpr uint32_t kCanHomingStartBit = 1u << 4;
constexpr uint32_t kCanJogPlusBit = 1u << 5;
constexpr uint32_t kCanJogMinusBit = 1u << 6;
// Keeps bits 4 to 15 of a cached controlword while the four command bits below are replaced:
// 0x003F with the quick stop command becomes 0x0032.
constexpr uint32_t kCommandBits = 0xFFF0;
// The quick stop bit, bit 2, is active low in CiA 402: the command leaves it clear and sets bit 1,
// so 0x2 asks for a stop.
constexpr uint32_t kQuickStopCommand = 0x2;
constexpr uint32_t kEnableOperation = 0xF;
constexpr uint32_t kShutdown = 0x6;
constexpr uint32_t kSwitchOn = 0x7;
constexpr uint32_t kFaultReset = 0x80;
// Enable operation with bit 12 added; the word below adds bit 13 instead. SetBridgeState picks one
// of them when a single direction is enabled.
constexpr uint32_t kPositiveOnly = 0x100F;
constexpr uint32_t kNegativeOnly = 0x200F;

// CiA 402 statusword states (masked).
constexpr uint32_t kFaultState = 0x08;             // & 0x4F
constexpr uint32_t kSwitchOnDisabledState = 0x40;  // & 0x4F
constexpr uint32_t kReadyToSwitchOnState = 0x21;   // & 0x6F
// Not compared with a statusword: SetBridgeState assigns it to its own copy of the state after the
// switch-on step.
constexpr uint32_t kSwitchedOnState = 0x23;
constexpr uint32_t kOperationEnabledState = 0x27;  // & 0x6F
constexpr uint32_t kQuickStopActiveState = 0x07;   // & 0x6F
constexpr uint32_t kFaultBit = 0x08;

// Modes of operation (as the low byte of the cached value).
constexpr int32_t kHomingMode = 6;
// Vendor modes are negative, but CachedModeOfOperation answers 0 to 255, so they are kept here in
// unsigned form: 256 - 58 = 198. A comparison with -58 would never match.
constexpr int32_t kHomingConfiguration1 = 198;  // -58
constexpr int32_t kHomingLeft1 = 193;           // -63
constexpr int32_t kProfilePosition = 1;
constexpr int32_t kJogConfiguration0 = 140;  // -116
constexpr int32_t kJogConfiguration1 = 204;  // -52
constexpr int32_t kMotionEngineMode = 236;   // -20

// P_H_A bits.
constexpr uint32_t kCaptureBits[3] = {1u << 0, 1u << 1, 1u << 2};
constexpr uint32_t kAuxiliaryIndexBit = 1u << 3;
constexpr uint32_t kPwmInputBit = 1u << 4;
constexpr uint32_t kPwmDirectionBit = 1u << 5;

// SetRawValue takes a scaling table; the switch word is a set of bits with nothing to convert, so
// an empty table is passed.
const UnitScalingTable kNoUnits{};

uint32_t Flag(bool on, uint32_t bit)
{
    return on ? bit : 0u;
}

}  // namespace

// ---- Shared steps ------------------------------------------------------------

bool CDriveSession::AwaitSuccess(uint32_t ticket)
{
    // Ticket 0 stands for a request that was not queued and fails at once without a wait. Callers
    // that preset the ticket to 0 can therefore ignore the answer of the queueing call and check
    // only here.
    int32_t status = 0;
    return ticket != 0 && WaitForTicket(ticket, &status) && status == ticket_status::kSuccess;
}

// Answers the low byte, so the value is in 0 to 255 and a drive mode of -116 is seen as 140. It is
// the drive's present mode only after a confirmed read.
int32_t CDriveSession::CachedModeOfOperation()
{
    std::lock_guard guard(store_->StoreLock());
    return static_cast<int32_t>(store_->canOpenParameters.modeOfOperation & 0xFF);
}

// Changes the cache and sends nothing; the caller queues the write afterwards. A negative mode is
// stored as its unsigned byte, -20 as 236.
void CDriveSession::SetCachedModeOfOperation(int32_t mode)
{
    std::lock_guard guard(store_->StoreLock());
    store_->canOpenParameters.modeOfOperation = static_cast<uint32_t>(mode) & 0xFF;
}

uint32_t CDriveSession::CachedCanControlWord()
{
    std::lock_guard guard(store_->StoreLock());
    return store_->canOpenParameters.controlWord;
}

// As with the mode, only the cached word changes. The queued write packs the cached word later, so
// it has to be set before the write is queued.
void CDriveSession::SetCachedCanControlWord(uint32_t word)
{
    std::lock_guard guard(store_->StoreLock());
    store_->canOpenParameters.controlWord = word & 0xFFFF;
}

// The way out of a mode when nothing was saved on entry: the record is read from the drive, its
// command source is handed back to the stored configuration, and the rest is written back as read.
// The two error codes come from the caller, so that each mode reports its own numbers.
int32_t CDriveSession::RestoreActiveMode(int32_t readError, int32_t writeError)
{
    ActiveDriveMode mode{};
    if (GetActiveDriveMode(&mode, ReadValuesFromTheDrive) != 1)
        return readError;
    mode.CommandSourceControl = UseCommandSourceInConfiguration;
    if (SetActiveDriveMode(mode, WriteValuesToTheDrive) != 1)
        return writeError;
    return 1;
}

// ---- EnterMode ----------------------------------------------------------------

CDriveSession::SavedModes CDriveSession::GetSavedModes()
{
    // All four members are copied under one lock, so the homing mode, the mode, the flag and the
    // record belong to the same moment.
    std::lock_guard guard(modeEntryLock_);
    return SavedModes{savedHomingMode_, savedMode_, savedRecordHeld_, savedRecord_};
}

// Chooses the path by mode and link. Each path answers 1 on success and a negative code of its own
// on failure, which tells the step that failed. A mode not listed also answers 1 and changes
// nothing.
int32_t CDriveSession::EnterMode(int32_t mode, int32_t configuration, int32_t enter)
{
    const auto loop = static_cast<LoopConfigurations>(configuration);
    const bool entering = enter != 0;
    const bool modeObjects = UsesCanOpenModes();
    switch (mode) {
    case EnterHomingMode:
        return modeObjects ? EnterHomingOnModeObjects(configuration, entering)
                           : EnterThroughActiveMode(loop, entering, HomingModuleOutput, false);
    case EnterJoggingMode:
        return modeObjects ? EnterJoggingOnModeObjects(configuration, entering)
                           : EnterThroughActiveMode(loop, entering, JogModuleOutput, true);
    case EnterMotionEngineMode:
        return modeObjects ? EnterMotionEngineOnModeObjects(entering) : EnterMotionEngineOnControlWord(entering);
    case EnterPVTMode:
        // PVT has no split by link here, because SetActiveDriveMode chooses between the request
        // block and the mode of operation itself.
        return EnterPvt(loop, entering);
    default:
        return 1;
    }
}

// Homing works from the cached mode without reading the drive, unlike jogging and the motion
// engine below. The writes are queued and not awaited, so 1 does not say that the drive has taken
// the mode.
int32_t CDriveSession::EnterHomingOnModeObjects(int32_t configuration, bool entering)
{
    if (entering) {
        // Taken before the lock below, so that the store's lock and the mode entry lock are not
        // held together.
        const int32_t current = CachedModeOfOperation();
        {
            std::lock_guard guard(modeEntryLock_);
            if (savedHomingMode_ == 0)
                savedHomingMode_ = current;
        }
        // The present mode must be saved before this line, since the cached member is overwritten.
        // Entering a second time keeps the first saved mode, because only a saved value of 0 is
        // replaced.
        SetCachedModeOfOperation(configuration == Configuration1 ? kHomingConfiguration1 : kHomingMode);
        QueueWrite(CCanOpenParameters::kModeOfOperationId);
        return 1;
    }
    // The saved mode is taken and cleared under one lock, so that of two leaves only one gets it;
    // the other goes through RestoreActiveMode. A mode of 0 counts as nothing saved.
    int32_t saved = 0;
    {
        std::lock_guard guard(modeEntryLock_);
        saved = savedHomingMode_;
        savedHomingMode_ = 0;
    }
    if (saved == 0)
        return RestoreActiveMode(-6, -7);
    // Homing left as it was entered: a homing mode goes back to the mode
    // that the configuration runs outside homing.
    if (saved == kHomingMode)
        saved = kProfilePosition;
    else if (saved == kHomingConfiguration1)
        saved = kHomingLeft1;
    // A saved 6 is sent as 1 and a saved 198 as 193; any other mode goes back as it was.
    SetCachedModeOfOperation(saved);
    QueueWrite(CCanOpenParameters::kModeOfOperationId);
    return 1;
}

// Homing and jogging on the links without mode objects. Entering saves the active record once and
// writes it with only the loop configuration changed; leaving writes the saved record back. The
// base shifts the codes: a failed read on entry is -1 for homing and -8 for jogging.
int32_t CDriveSession::EnterThroughActiveMode(LoopConfigurations configuration, bool entering,
                                              CommandSourceControls moduleSource, bool jogging)
{
    // Error codes: homing -1 to -5, jogging -8 to -12.
    const int32_t base = jogging ? -7 : 0;
    if (entering) {
        // The record is copied out and used after the lock is released, because the calls that
        // follow wait for the drive.
        bool held = false;
        ActiveDriveMode saved{};
        {
            std::lock_guard guard(modeEntryLock_);
            held = savedRecordHeld_;
            saved = savedRecord_;
        }
        // A record already held is used again instead of reading the drive, which by then may run
        // the homing or jogging selection. The record from before the first entry therefore
        // survives repeated entries.
        if (!held) {
            if (GetActiveDriveMode(&saved, ReadValuesFromTheDrive) != 1)
                return base - 1;
            std::lock_guard guard(modeEntryLock_);
            savedRecord_ = saved;
            savedRecordHeld_ = true;
        }
        // The change is made on a copy, so the saved record still names the earlier loop
        // configuration. It stays held when this write fails, and a later leave can write it back.
        ActiveDriveMode record = saved;
        record.LoopConfiguration = configuration;
        return SetActiveDriveMode(record, WriteValuesToTheDrive) == 1 ? 1 : base - 2;
    }

    bool held = false;
    ActiveDriveMode saved{};
    {
        std::lock_guard guard(modeEntryLock_);
        held = savedRecordHeld_;
        saved = savedRecord_;
        // Homing lets go of the saved record on every leave; jogging keeps
        // it when it could not be written back.
        if (!jogging)
            savedRecordHeld_ = false;
    }
    if (!held)
        return RestoreActiveMode(base - 4, base - 5);
    // If the module's output was already the command source when the record was saved, writing it
    // back would leave the drive following that module. The source of the stored configuration is
    // used instead.
    if (saved.CommandSourceControl == moduleSource)
        saved.CommandSourceControl = UseCommandSourceInConfiguration;
    if (SetActiveDriveMode(saved, WriteValuesToTheDrive) != 1)
        return base - 3;
    // Jogging lets go of the record only now that it has been written back, so a failed leave can
    // be repeated. For homing the flag is already down.
    std::lock_guard guard(modeEntryLock_);
    savedRecordHeld_ = false;
    return 1;
}

// Saves the mode read from the drive and switches to the jog mode of the chosen configuration. The
// saved mode is shared with the motion engine entry, so a value saved by either is kept by the
// other until a leave clears it.
int32_t CDriveSession::EnterJoggingOnModeObjects(int32_t configuration, bool entering)
{
    if (entering) {
        int32_t saved = 0;
        {
            std::lock_guard guard(modeEntryLock_);
            saved = savedMode_;
        }
        if (saved == 0) {
            uint32_t ticket = 0;
            if (!QueueVerifiedRead(CCanOpenParameters::kModeOfOperationId, &ticket))
                return -13;
            if (!AwaitSuccess(ticket))
                return -14;
            // The cached member holds the drive's own mode only after the confirmed read, so it is
            // fetched here and not earlier.
            const int32_t current = CachedModeOfOperation();
            std::lock_guard guard(modeEntryLock_);
            // Tested again because the lock was released during the read and another caller may
            // have saved a mode in the meantime; the first one saved stays.
            if (savedMode_ == 0)
                savedMode_ = current;
        }
        SetCachedModeOfOperation(configuration == Configuration1 ? kJogConfiguration1 : kJogConfiguration0);
        // The entry is queued without waiting: -15 means that the write was not queued, not that
        // the drive refused the mode.
        return QueueWrite(CCanOpenParameters::kModeOfOperationId) ? 1 : -15;
    }
    int32_t saved = 0;
    {
        std::lock_guard guard(modeEntryLock_);
        saved = savedMode_;
    }
    if (saved == 0)
        return RestoreActiveMode(-17, -18);
    // A saved mode of 140 or 204 is itself a jog mode, and restoring it would keep the drive
    // jogging, so 1 is sent in its place.
    SetCachedModeOfOperation(saved == kJogConfiguration0 || saved == kJogConfiguration1 ? kProfilePosition : saved);
    // Preset to 0 so that a write that could not be queued fails in AwaitSuccess and answers -16,
    // just like one the drive did not confirm.
    uint32_t ticket = 0;
    QueueVerifiedWrite(CCanOpenParameters::kModeOfOperationId, &ticket);
    if (!AwaitSuccess(ticket))
        return -16;
    // Cleared only after the drive confirmed the mode; after -16 the saved mode is still there for
    // another try.
    std::lock_guard guard(modeEntryLock_);
    savedMode_ = 0;
    return 1;
}

// Both directions begin with a confirmed read of the mode and end with a confirmed write of it, so
// 1 means that the drive answered both.
int32_t CDriveSession::EnterMotionEngineOnModeObjects(bool entering)
{
    uint32_t ticket = 0;
    if (!QueueVerifiedRead(CCanOpenParameters::kModeOfOperationId, &ticket))
        return -27;
    if (!AwaitSuccess(ticket))
        return -28;
    const int32_t current = CachedModeOfOperation();
    int32_t saved = 0;
    {
        std::lock_guard guard(modeEntryLock_);
        // Also runs on a leave with nothing saved: the mode just read then counts as the saved
        // one. After this block the saved value is 0 only if the drive itself reported 0.
        if (savedMode_ == 0)
            savedMode_ = current;
        saved = savedMode_;
        if (!entering)
            savedMode_ = 0;
    }
    if (entering) {
        SetCachedModeOfOperation(kMotionEngineMode);
    } else if (saved != 0) {
        // Going back to 236 would stay in the motion engine, so that value is replaced by 1.
        SetCachedModeOfOperation(saved == kMotionEngineMode ? kProfilePosition : saved);
    } else {
        // SetActiveDriveMode, called inside, leaves the restored mode in the cache; the write
        // below sends that same value and awaits it.
        const int32_t restored = RestoreActiveMode(-29, -30);
        if (restored != 1)
            return restored;
    }
    ticket = 0;
    QueueVerifiedWrite(CCanOpenParameters::kModeOfOperationId, &ticket);
    return AwaitSuccess(ticket) ? 1 : -31;
}

// Changes only the bits in the mask and answers the ticket, 0 when nothing was queued. The lock
// covers the queueing alone; callers wait after it has been released.
uint32_t CDriveSession::QueueDriveControlVerified(uint32_t mask, uint32_t bits)
{
    std::lock_guard guard(VerifiedWriteLock());
    return store_->amplifierEnableData.QueueControlWordBits(mask, bits, kDriveControlId, true);
}

int32_t CDriveSession::EnterMotionEngineOnControlWord(bool entering)
{
    if (!entering) {
        // Leaving clears the bit without reading the word first, since clearing works from either
        // state.
        const uint32_t ticket = QueueDriveControlVerified(kMotionEngineBit, 0);
        if (ticket == 0)
            return -25;
        return AwaitSuccess(ticket) ? 1 : -26;
    }
    // The word is read first because the test below must see the bit as the drive holds it, not as
    // it was last cached.
    uint32_t ticket = 0;
    if (!QueueVerifiedRead(kDriveControlId, &ticket))
        return -19;
    if (!AwaitSuccess(ticket))
        return -20;
    if ((store_->amplifierEnableData.GetControlWord() & kMotionEngineBit) != 0) {
        // The drive takes the motion engine on the bit's rising edge.
        ticket = QueueDriveControlVerified(kMotionEngineBit, 0);
        if (ticket == 0)
            return -21;
        if (!AwaitSuccess(ticket))
            return -22;
    }
    // At this point the bit is 0, either as read or as just confirmed, so this write makes the
    // rising edge.
    ticket = QueueDriveControlVerified(kMotionEngineBit, kMotionEngineBit);
    if (ticket == 0)
        return -23;
    return AwaitSuccess(ticket) ? 1 : -24;
}

// Entering puts the interpolated command generator in charge and then prepares the PVT state.
// Leaving writes the saved record back or, with none held, points each selection at the stored
// configuration.
int32_t CDriveSession::EnterPvt(LoopConfigurations configuration, bool entering)
{
    if (entering) {
        ActiveDriveMode saved{};
        // Taken from cached values without a read, so it is as recent as the last status received.
        if (GetActiveDriveMode(&saved, UseCurrentValues) != 1)
            return -32;
        ActiveDriveMode record = saved;
        record.LoopConfiguration = configuration;
        record.ControlLoopConfiguration = PositionAroundVelocityAroundTorque;
        record.CommandProfilerSelection = CommandProfilerSelectNone;
        record.SourceModifierSelection = static_cast<SourceModifierSelect>(1);
        record.LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>(1);
        record.CommandSourceControl = UseInterpolatedCommandGenerator;
        {
            std::lock_guard guard(modeEntryLock_);
            savedRecord_ = saved;
        }
        if (SetActiveDriveMode(record, WriteValuesToTheDrive) != 1)
            return -33;
        {
            // The flag goes up only after the drive has accepted the new record, and InitializePvt
            // runs after that with no lock held.
            std::lock_guard guard(modeEntryLock_);
            savedRecordHeld_ = true;
        }
        InitializePvt();
        return 1;
    }
    bool held = false;
    ActiveDriveMode saved{};
    {
        std::lock_guard guard(modeEntryLock_);
        held = savedRecordHeld_;
        saved = savedRecord_;
        // Lowered before the write, so a second leave takes the path below instead of writing the
        // same record again.
        savedRecordHeld_ = false;
    }
    if (held)
        return SetActiveDriveMode(saved, WriteValuesToTheDrive) == 1 ? 1 : -34;
    // With no saved record the present one is taken and its loop, profiler and command source
    // selections are set to follow the configuration passed in. Here -36 tells of the read and -35
    // of the write.
    ActiveDriveMode record{};
    if (GetActiveDriveMode(&record, UseCurrentValues) != 1)
        return -36;
    record.LoopConfiguration = configuration;
    record.ControlLoopConfiguration = UseControlLoopsInConfiguration;
    record.CommandProfilerSelection = UseCommandProfilerInConfiguration;
    record.SourceModifierSelection = static_cast<SourceModifierSelect>(0);
    record.LoopOffsetSourceSelection = static_cast<LoopOffsetSourceSelect>(0);
    record.CommandSourceControl = UseCommandSourceInConfiguration;
    return SetActiveDriveMode(record, WriteValuesToTheDrive) == 1 ? 1 : -35;
}

// ---- Jogging, homing, quick stop, bridge state ------------------------------------

int32_t CDriveSession::ActivateJogging(int32_t direction, uint16_t selection)
{
    // Any direction other than plus or minus leaves both flags false, which clears both jog bits
    // and stops the jog.
    const bool plus = direction == JogPlus;
    const bool minus = direction == JogMinus;

    if (!UsesCanOpenModes()) {
        // The mask covers both direction bits and the selection, 0x78 in all, so an old direction
        // or selection cannot remain. Plus with selection 2 gives 0x08 | 0x40 = 0x48; a selection
        // of 5 is cut to 1.
        uint32_t mask = kJogPlusBit | kJogMinusBit | kJogSelectionMask;
        uint32_t bits = Flag(plus, kJogPlusBit) | Flag(minus, kJogMinusBit) |
                        ((static_cast<uint32_t>(selection) & 0x3) << kJogSelectionShift);
        ActiveDriveMode active{};
        // The three set bits share this control word. They are filled from the drive's active sets
        // so that the jog write does not change them; when the read fails they stay out of the
        // mask and keep their present value.
        if (GetActiveDriveMode(&active, ReadValuesFromTheDrive) == 1) {
            mask |= kGainSetBit | kProfilerSetBit | kModifierSetBit;
            bits |= Flag(active.GainSet != 0, kGainSetBit) | Flag(active.ProfilerParameterSet != 0, kProfilerSetBit) |
                    Flag(active.SourceModifierParameterSet != 0, kModifierSetBit);
        }
        uint32_t ticket = 0;
        {
            // Held only while the write is queued; the wait comes after the lock is released.
            std::lock_guard guard(VerifiedWriteLock());
            ticket = store_->amplifierEnableData.QueueSecondControlWordBits(mask, bits, true);
        }
        if (ticket == 0)
            return -1;
        return AwaitSuccess(ticket) ? 1 : -2;
    }

    // The controlword is read first so that only the two jog bits differ from what the drive
    // holds.
    uint32_t ticket = 0;
    if (!QueueVerifiedRead(CCanOpenParameters::kControlWordId, &ticket))
        return -4;
    if (!AwaitSuccess(ticket))
        return -5;
    // Bit 5 jogs in the plus direction, bit 6 in the minus direction; a stop
    // clears both. The jog selection has no place in the controlword.
    {
        std::lock_guard guard(store_->StoreLock());
        uint32_t& word = store_->canOpenParameters.controlWord;
        // Changed in one step under the lock, so no reply can land between reading and storing.
        // From 0x000F, plus gives 0x002F, minus then gives 0x004F, and a stop returns to 0x000F.
        word = (word & ~(kCanJogPlusBit | kCanJogMinusBit)) | Flag(plus, kCanJogPlusBit) | Flag(minus, kCanJogMinusBit);
    }
    ticket = 0;
    QueueVerifiedWrite(CCanOpenParameters::kControlWordId, &ticket);
    return AwaitSuccess(ticket) ? 1 : -6;
}

// Sets or clears the homing start bit and leaves the rest of the cached word alone: 0x000F becomes
// 0x001F. The word is not read from the drive first and the write is not awaited.
void CDriveSession::ActivateHomingMethod(uint32_t active)
{
    if (UsesCanOpenModes()) {
        {
            std::lock_guard guard(store_->StoreLock());
            uint32_t& word = store_->canOpenParameters.controlWord;
            word = (word & ~kCanHomingStartBit) | Flag(active != 0, kCanHomingStartBit);
        }
        QueueWrite(CCanOpenParameters::kControlWordId);
        return;
    }
    store_->amplifierEnableData.QueueHomingRequest(active != 0);
}

// On CAN the low four bits of the controlword are replaced, after an attempt to read the drive's
// word. A stop and a release treat an unanswered read differently. Powerlink does nothing here,
// and the other links use the drive's own control words.
void CDriveSession::EnableQuickStop(int16_t enable)
{
    const int32_t type = manager_->GetInterfaceType();
    if (type == POWER_LINK)
        return;
    if (type != CAN_KVASER) {
        store_->amplifierEnableData.QueueQuickStop(enable != 0);
        return;
    }
    const uint32_t ticket = manager_->QueueVerifiedRead(CCanOpenParameters::kControlWordId);
    int32_t status = 0;
    // The look-up wait; a ticket still open afterwards is not given up yet.
    const bool answered = WaitTicket(ticket, ticket_waits::kShortWait, &status);
    if (enable == 0) {
        // A release needs the drive's own word: operation is never
        // re-enabled on stale bits.
        if (!answered && ticket != 0)
            manager_->ForgetTickets({ticket});
        if (!answered || status != ticket_status::kSuccess)
            return;
        // Bits 4 to 15 stay as the drive reported them: 0x0032 becomes 0x003F.
        SetCachedCanControlWord((CachedCanControlWord() & kCommandBits) | kEnableOperation);
        QueueWrite(CCanOpenParameters::kControlWordId);
        return;
    }
    // A quick stop is always sent. While the read is still queued its
    // answer would replace the cached word before the write packs it, so
    // the read is given its final status first (the link's own time-outs
    // end it); the word is then the drive's, or the cached one.
    if (!answered && ticket != 0)
        WaitForTicket(ticket, &status);
    SetCachedCanControlWord((CachedCanControlWord() & kCommandBits) | kQuickStopCommand);
    QueueWrite(CCanOpenParameters::kControlWordId);
}

// Walks a CAN drive through the CiA 402 states towards the bridge state asked for. The local copy
// of the state advances with each command, so the statusword is read only at the start and after a
// fault reset.
void CDriveSession::SetBridgeState(uint16_t powerOn, uint16_t positiveEnable, uint16_t negativeEnable)
{
    const int32_t type = manager_->GetInterfaceType();
    if (type == POWER_LINK)
        return;
    if (type != CAN_KVASER) {
        store_->amplifierEnableData.QueueBridgeState(powerOn != 0, positiveEnable != 0, negativeEnable != 0);
        return;
    }

    // The CiA 402 sequence; each step's word is sent and awaited. The
    // statuses do not decide anything, the statusword does.
    const auto send = [this](uint32_t word, std::chrono::milliseconds wait) {
        // Sets the cached word, sends it and waits at most the given time. The next step goes out
        // even if this one was not confirmed.
        SetCachedCanControlWord(word);
        const uint32_t ticket = manager_->QueueVerifiedWrite(CCanOpenParameters::kControlWordId);
        int32_t status = 0;
        if (ticket != 0)
            WaitForTicketWithin(ticket, wait, &status);
    };
    const auto readStatusWord = [this]() {
        const uint32_t ticket = manager_->QueueVerifiedRead(kStatusWordId);
        int32_t status = 0;
        if (ticket != 0)
            WaitForTicketWithin(ticket, ticket_waits::kLongWait, &status);
        // Taken from the store whether or not the read was answered, so after a time-out this is
        // the last statusword received.
        return static_cast<uint32_t>(GetStoreInt(kStatusWordId));
    };

    uint32_t state = readStatusWord();
    // The mask drops bits that do not tell the state: 0x0218 & 0x4F = 0x08 is a fault.
    if ((state & 0x4F) == kFaultState) {
        // The reset acts on the rising edge of bit 7, so a word with that bit clear goes first. If
        // the fault remains afterwards, the method ends without powering the bridge.
        send(0, ticket_waits::kShortWait);
        send(kFaultReset, ticket_waits::kShortWait);
        state = readStatusWord();
        if ((state & kFaultBit) != 0)
            return;
    }
    if (powerOn == 0) {
        // A word of 0 takes the voltage off from any state, so no sequence is needed; the write is
        // not awaited.
        SetCachedCanControlWord(0);
        QueueWrite(CCanOpenParameters::kControlWordId);
        return;
    }
    if ((state & 0x4F) == kSwitchOnDisabledState) {
        send(kShutdown, ticket_waits::kLongWait);
        // Advanced by hand so that the next test passes and both steps run in one call: 0x0250
        // gives 0x40 here, then 0x21, then 0x23.
        state = kReadyToSwitchOnState;
    }
    if ((state & 0x6F) == kReadyToSwitchOnState) {
        send(kSwitchOn, ticket_waits::kLongWait);
        state = kSwitchedOnState;
    }
    uint32_t word = 0;
    if (positiveEnable != 0 && negativeEnable != 0) {
        word = kEnableOperation;
    } else if (positiveEnable != 0) {
        word = kPositiveOnly;
    } else if (negativeEnable != 0) {
        word = kNegativeOnly;
    } else {
        // Neither direction is enabled: power stays on and the drive is held in quick stop. If it
        // is already there, nothing is sent.
        if ((state & 0x6F) == kQuickStopActiveState)
            return;
        // Quick stop active is entered from operation enabled, so a drive in a lower state is
        // enabled first.
        if ((state & 0x6F) != kOperationEnabledState)
            send(kEnableOperation, ticket_waits::kLongWait);
        word = kQuickStopCommand;
    }
    // The last word is only queued; the caller gets no word on whether the drive took it.
    SetCachedCanControlWord(word);
    QueueWrite(CCanOpenParameters::kControlWordId);
}

// ---- Input switches on P_H_A ------------------------------------------------------

bool CDriveSession::RefreshInputSwitches(DriveUpdateOptions option)
{
    // Prepares the cached switch word for a getter. Only this option waits and can answer false;
    // the refresh below queues a read whose reply may arrive after the getter has answered. Other
    // options use the cache as it is.
    if (option == ReadValuesFromTheDrive) {
        uint32_t ticket = 0;
        QueueVerifiedRead(kInputSwitchesId, &ticket);
        return AwaitSuccess(ticket);
    }
    if (option == UseCurrentValuesAndRefresh)
        manager_->QueueRead(kInputSwitchesId);
    return true;
}

// Copied out under the lock, so the getters can test their bits without holding it.
uint32_t CDriveSession::CachedInputSwitches()
{
    std::lock_guard guard(store_->StoreLock());
    uint32_t word = 0;
    store_->driveConfigurationData.GetRawValue(kInputSwitchesId, word);
    return word;
}

// The common path of the switch setters. The cache changes first, whatever the option, and keeps
// the change even if the write fails. Only bits in the mask move: 0x29 with mask 0x07 and bits
// 0x02 becomes 0x2A.
CDriveSession::SwitchWrite CDriveSession::ChangeInputSwitches(uint32_t mask, uint32_t bits, DriveUpdateOptions option)
{
    {
        std::lock_guard guard(store_->StoreLock());
        uint32_t word = 0;
        store_->driveConfigurationData.GetRawValue(kInputSwitchesId, word);
        store_->driveConfigurationData.SetRawValue(kInputSwitchesId, (word & ~mask) | (bits & mask), kNoUnits);
    }
    // The store's lock has been released by now, as the write packs the same member and the wait
    // needs its reply.
    if (option == WriteValuesToTheDrive) {
        uint32_t ticket = 0;
        QueueVerifiedWrite(kInputSwitchesId, &ticket);
        return AwaitSuccess(ticket) ? SwitchWrite::Confirmed : SwitchWrite::Failed;
    }
    if (option == WriteValuesToTheDriveDoNotVerify)
        return QueueWrite(kInputSwitchesId) ? SwitchWrite::Queued : SwitchWrite::Refused;
    // Tells a change of the cache alone from a write that failed; each setter decides what that
    // answers.
    return SwitchWrite::NotSent;
}

int32_t CDriveSession::GetCaptureStates(DriveUpdateOptions option, CaptureStates* states)
{
    // On a failed read the caller's record is left untouched.
    if (!RefreshInputSwitches(option))
        return 0;
    const uint32_t word = CachedInputSwitches();
    // Listed in the order of the capture bits, so one index serves both arrays.
    CaptureState* fields[3] = {&states->CaptureOne, &states->CaptureTwo, &states->CaptureThree};
    for (int i = 0; i < 3; ++i)
        *fields[i] = (word & kCaptureBits[i]) != 0 ? CaptureEnable : CaptureDisable;
    return 1;
}

int32_t CDriveSession::SetCaptureStates(const CaptureStates& states, DriveUpdateOptions option)
{
    const CaptureState values[3] = {states.CaptureOne, states.CaptureTwo, states.CaptureThree};
    uint32_t bits = 0;
    for (int i = 0; i < 3; ++i)
        bits |= Flag(values[i] == CaptureEnable, kCaptureBits[i]);
    // All three captures are replaced together, so a caller that wants to change one must fill in
    // the present state of the others.
    const SwitchWrite result = ChangeInputSwitches(kCaptureBits[0] | kCaptureBits[1] | kCaptureBits[2], bits, option);
    // A change of the cache alone counts as success here.
    return result == SwitchWrite::Failed || result == SwitchWrite::Refused ? 0 : 1;
}

int32_t CDriveSession::GetAuxiliaryEncoderIndexState(DriveUpdateOptions option, AuxiliaryEncoderIndexStates* state)
{
    if (!RefreshInputSwitches(option))
        return 0;
    *state =
        (CachedInputSwitches() & kAuxiliaryIndexBit) != 0 ? AuxiliaryEncoderIndexEnable : AuxiliaryEncoderIndexDisable;
    return 1;
}

int32_t CDriveSession::SetAuxiliaryEncoderIndexState(AuxiliaryEncoderIndexStates state, DriveUpdateOptions option)
{
    // Only bit 3 is in the mask, so the captures and the PWM bits in the same word are kept.
    const SwitchWrite result =
        ChangeInputSwitches(kAuxiliaryIndexBit, Flag(state == AuxiliaryEncoderIndexEnable, kAuxiliaryIndexBit), option);
    return result == SwitchWrite::Failed || result == SwitchWrite::Refused ? 0 : 1;
}

int32_t CDriveSession::GetPwmInputState(DriveUpdateOptions option, PwmInputStates* state)
{
    if (!RefreshInputSwitches(option))
        return 0;
    *state = (CachedInputSwitches() & kPwmInputBit) != 0 ? PwmInputEnable : PwmInputDisable;
    return 1;
}

// Setting a drive mode configuration rewrites this bit and the direction bit from its command
// source, so a value set here lasts only until then.
int32_t CDriveSession::SetPwmInputState(PwmInputStates state, DriveUpdateOptions option)
{
    const SwitchWrite result = ChangeInputSwitches(kPwmInputBit, Flag(state == PwmInputEnable, kPwmInputBit), option);
    // Options that send nothing answer 0 here.
    return result == SwitchWrite::Confirmed || result == SwitchWrite::Queued ? 1 : 0;
}

int32_t CDriveSession::GetPwmDirectionState(DriveUpdateOptions option, PwmDirectionStates* state)
{
    if (!RefreshInputSwitches(option))
        return 0;
    *state = (CachedInputSwitches() & kPwmDirectionBit) != 0 ? PwmDirectionEnable : PwmDirectionDisable;
    return 1;
}

int32_t CDriveSession::SetPwmDirectionState(PwmDirectionStates state, DriveUpdateOptions option)
{
    // Bit 5 changes alone. Unlike the PWM input setter, a change of the cache alone answers 1.
    const SwitchWrite result =
        ChangeInputSwitches(kPwmDirectionBit, Flag(state == PwmDirectionEnable, kPwmDirectionBit), option);
    // A queued write answers 1 whether or not the link took it.
    return result == SwitchWrite::Failed ? 0 : 1;
}

/*
 * Plays the drive's procedures (phase detection, homing, the motion engine and jog requests) on
 * the drive's parameter images. A hook calls OnAccess when blocks are accessed: writes of the
 * control words and engine commands start or stop procedures, reads of the history and engine
 * status count them towards their end, and Show then writes the outcome into the status images.
 * Time so passes in reads, held back by the motor callbacks while a motion lasts. The setters
 * script counts, failures and events under the same lock, and what they set shows in the images at
 * a later access.
 */
#include "tools/drivesim/DriveProcedures.h"

#include <array>

#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/ImageBytes.h"

namespace drivesim {

namespace {
namespace drive_procedures {

constexpr std::uint16_t kPresentIndex = 0x02;
constexpr std::uint16_t kHistoryIndex = 0x03;
constexpr std::uint16_t kEngineCommandIndex = 0xC9;
constexpr std::uint16_t kEngineStatusIndex = 0x29;
constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
constexpr std::uint16_t kActiveModeStatusIndex = 0xD3;

// Where the status words of events 16j to 16j + 15 sit in the present and
// history images.
constexpr std::array<std::size_t, 6> kWordOfGroup = {3, 4, 5, 2, 1, 0};

// Engine status image (level 49 on): program position word, step word
// (32 bits), status bits (events 112 to 127), state code.
constexpr std::size_t kProgramOffset = 0;
constexpr std::size_t kStepOffset = 2;
constexpr std::size_t kBitsOffset = 6;
constexpr std::size_t kStateOffset = 8;

// "Software Disable": the bridge disable the host commands, shown beside
// "Bridge Active" so that the two never disagree (in the present status
// only: the history keeps what the tests script).
constexpr int kEventSoftwareDisable = 1;
constexpr int kEventPhaseRunning = 11;
constexpr int kEventEngineExecuting = 12;
// Commanded dynamic braking shows in the bit of event 12, the commanded
// quick stop in that of event 38.
constexpr int kEventDynamicBraking = 12;
constexpr int kEventPhaseDone = 15;
constexpr int kEventHomeActive = 28;
constexpr int kEventHomeDone = 30;
constexpr int kEventSoftwareStop = 38;
constexpr int kEventPhaseError = 53;
constexpr int kEventFeedbackError = 54;
constexpr int kEventBridgeActive = 80;
constexpr int kEventDynamicBrakeActive = 81;
constexpr int kEventStopActive = 82;
constexpr int kEventAbsolutePositionValid = 96;

constexpr std::uint16_t kBridgeDisableBit = 0x0001;
// Commanded dynamic braking: the host's other way of disabling the bridge.
constexpr std::uint16_t kDynamicBrakeBit = 0x0002;
constexpr std::uint16_t kPhaseDetectBit = 0x0004;
constexpr std::uint16_t kMotionEngineBit = 0x0010;
constexpr std::uint16_t kHomingBit = 0x0020;
// The dynamic program block and the record code of a Home step (the low
// byte of the record's header word).
constexpr std::uint16_t kDynamicProgramIndex = 0xCA;
constexpr std::uint32_t kHomeRecordCode = 0x10;
constexpr std::uint16_t kQuickStopBit = 0x0040;
// Bits 3 to 6 of the second control word, the one at offset 2: 3 and 4 give the direction, 5 and 6
// the value recorded beside it.
constexpr std::uint16_t kJogBits = 0x0078;
constexpr std::uint16_t kJogDirectionBits = 0x0018;

constexpr std::uint32_t kSourceHoming = 16;
constexpr std::uint32_t kSourceJogging = 18;

using image_bytes::PutWord;
using image_bytes::Word;

// The byte offset and mask of an event's bit in the present (or history)
// image; false for an event that image does not hold.
bool EventBit(int event, bool history, std::uint16_t& index, std::size_t& at, std::uint32_t& mask)
{
    if (event < 0 || event > 127)
        return false;
    mask = 1u << (event % 16);
    if (event < 96) {
        index = history ? kHistoryIndex : kPresentIndex;
        // Event 38 lies in group 2 at bit 6: kWordOfGroup[2] is 5, so the offset is 10 and the
        // mask 0x0040. Event 80 opens group 5, which is word 0, so the offset is 0 and the mask
        // 0x0001.
        at = 2 * kWordOfGroup[static_cast<std::size_t>(event / 16)];
        return true;
    }
    if (history)
        return false;
    index = event < 112 ? kPresentIndex : kEngineStatusIndex;
    at = event < 112 ? 12 : kBitsOffset;
    return true;
}

void SetEventBit(int event, bool history, bool on, std::map<std::uint16_t, std::vector<std::uint8_t>>& images)
{
    std::uint16_t index = 0;
    std::size_t at = 0;
    std::uint32_t mask = 0;
    if (!EventBit(event, history, index, at, mask))
        return;
    const auto image = images.find(index);
    if (image == images.end())
        return;
    const std::uint32_t word = Word(image->second, at);
    PutWord(image->second, at, on ? (word | mask) : (word & ~mask));
}

}  // namespace drive_procedures
}  // namespace

DriveProcedures::DriveProcedures(DriveSimulator& drive, std::uint32_t featureLevel)
    : drive_(drive),
      engineCodes_(featureLevel >= kEngineCodesLevel)
{
    // The hook holds a bare pointer to this object, so the drive must outlive it, and the
    // destructor takes the hook out again.
    drive_.SetAccessHook([this](std::uint16_t index, bool write, Images& images) { OnAccess(index, write, images); });
}

DriveProcedures::~DriveProcedures()
{
    drive_.SetAccessHook({});
}

void DriveProcedures::SetPhaseDetectReads(int reads)
{
    std::lock_guard guard(lock_);
    // Copied into the running count when a phase detection starts; a run under way keeps the count
    // it began with.
    phaseReads_ = reads;
}

void DriveProcedures::SetPhaseDetectFails(bool fails)
{
    std::lock_guard guard(lock_);
    phaseFails_ = fails;
}

void DriveProcedures::SetHomingReads(int reads)
{
    std::lock_guard guard(lock_);
    homingReads_ = reads;
}

void DriveProcedures::SetLoadReads(int reads)
{
    std::lock_guard guard(lock_);
    loadReads_ = reads;
}

void DriveProcedures::SetLoadFails(bool fails)
{
    std::lock_guard guard(lock_);
    loadFails_ = fails;
}

void DriveProcedures::SetRunReads(int reads)
{
    std::lock_guard guard(lock_);
    runReads_ = reads;
}

void DriveProcedures::SetStartFails(bool fails)
{
    std::lock_guard guard(lock_);
    startFails_ = fails;
}

void DriveProcedures::SetProgramPosition(int sequence, int step)
{
    std::lock_guard guard(lock_);
    positionSequence_ = sequence;
    positionStep_ = step;
}

void DriveProcedures::SetBreakAtStep(int step)
{
    std::lock_guard guard(lock_);
    breakStep_ = step;
}

void DriveProcedures::SetEvent(int event, bool present)
{
    std::lock_guard guard(lock_);
    // A held event overrules the model, whether present or absent, since Show writes it last. A
    // later call for the same event replaces the value.
    held_[event] = present;
}

void DriveProcedures::Raise(int event, bool on)
{
    // An event taken back is handed to Show through lowered_, which clears its bit once. An off
    // with no on before it leaves the bit alone, whoever set it.
    if (on)
        raised_.insert(event);
    else if (raised_.erase(event) > 0)
        lowered_.insert(event);
}

void DriveProcedures::SetCommandedDynamicBraking(bool active)
{
    std::lock_guard guard(lock_);
    Raise(drive_procedures::kEventDynamicBraking, active);
}

void DriveProcedures::SetCommandedQuickStop(bool active)
{
    std::lock_guard guard(lock_);
    Raise(drive_procedures::kEventSoftwareStop, active);
}

void DriveProcedures::SetFeedbackSensorError(bool present)
{
    std::lock_guard guard(lock_);
    Raise(drive_procedures::kEventFeedbackError, present);
}

void DriveProcedures::SetMotionUnderWay(std::function<bool()> underWay)
{
    std::lock_guard guard(lock_);
    motionUnderWay_ = std::move(underWay);
}

void DriveProcedures::SetMotorHoming(std::function<MotorHoming()> homing)
{
    std::lock_guard guard(lock_);
    motorHoming_ = std::move(homing);
    // The homings done so far are the baseline, so that one finished before the callback was set
    // does not count as new at the next access.
    homingsSeen_ = motorHoming_ ? motorHoming_().completed : 0;
}

void DriveProcedures::SetExecutingStep(std::function<std::optional<std::pair<int, int>>()> executing)
{
    std::lock_guard guard(lock_);
    executing_ = std::move(executing);
}

bool DriveProcedures::StatusEvent(const Images& images, int event)
{
    std::uint16_t index = 0;
    std::size_t at = 0;
    std::uint32_t mask = 0;
    if (!drive_procedures::EventBit(event, false, index, at, mask))
        return false;
    const auto image = images.find(index);
    return image != images.end() && (drive_procedures::Word(image->second, at) & mask) != 0;
}

std::vector<std::pair<int, int>> DriveProcedures::EngineCommands() const
{
    std::lock_guard guard(lock_);
    return commands_;
}

std::vector<DriveProcedures::JogRequest> DriveProcedures::JogRequests() const
{
    std::lock_guard guard(lock_);
    return jogs_;
}

int DriveProcedures::PhaseDetectRuns() const
{
    std::lock_guard guard(lock_);
    return phaseRuns_;
}

bool DriveProcedures::PhaseDetectRunning() const
{
    std::lock_guard guard(lock_);
    // -1 stands for no run; a count of 0 is still a run, which ends at the next history read.
    return phaseLeft_ >= 0;
}

bool DriveProcedures::Homing() const
{
    std::lock_guard guard(lock_);
    return homingLeft_ >= 0;
}

void DriveProcedures::OnAccess(std::uint16_t index, bool write, Images& images)
{
    std::lock_guard guard(lock_);
    if (!controlSeen_) {
        // The factory control word's bridge disable, before any host wrote it.
        controlSeen_ = true;
        const auto enable = images.find(DriveProfile::kAmplifierEnableIndex);
        if (enable != images.end() && (drive_procedures::Word(enable->second, 0) & drive_procedures::kBridgeDisableBit))
            present_.insert(drive_procedures::kEventSoftwareDisable);
    }
    if (write && index == DriveProfile::kAmplifierEnableIndex)
        TakeDriveControl(images);
    else if (write && index == drive_procedures::kEngineCommandIndex)
        TakeEngineCommand(images);
    else if (!write && index == drive_procedures::kHistoryIndex)
        AdvanceHistoryReads(images);
    else if (!write && index == drive_procedures::kEngineStatusIndex)
        AdvanceEngineRead(images);
    if (motorHoming_) {
        // Each homing the motor completed (a Home step of a program too).
        if (const std::uint64_t completed = motorHoming_().completed; completed != homingsSeen_) {
            homingsSeen_ = completed;
            Homed(images);
        }
    }
    // The active mode follows from the control words and the requested source, so a write of
    // either block can change it. This has to come after TakeDriveControl, which stores the
    // control words and the homing count that ShowMode reads.
    if (write && (index == DriveProfile::kAmplifierEnableIndex || index == drive_procedures::kSelectionRequestIndex))
        ShowMode(images);
    Show(images);
}

void DriveProcedures::PutStatusEvent(Images& images, int event, bool history, bool on)
{
    drive_procedures::SetEventBit(event, history, on, images);
}

void DriveProcedures::Raise(int event, Images& images)
{
    // The history latch is set when the event appears, not while it lasts, so a host that clears
    // the latch does not get it back by writing the same control word again. The present bit is
    // left to Show.
    if (present_.insert(event).second)
        drive_procedures::SetEventBit(event, true, true, images);
}

void DriveProcedures::TakeDriveControl(Images& images)
{
    const std::vector<std::uint8_t>& image = images[DriveProfile::kAmplifierEnableIndex];
    const auto control = static_cast<std::uint16_t>(drive_procedures::Word(image, 0));
    // From 0x0001 to 0x0014, rising is 0x0014 and falling 0x0001. The edges must be taken before
    // control_ is overwritten, for the procedures below start and stop on them, while the bridge,
    // brake and stop events follow the level.
    const std::uint16_t rising = control & ~control_;
    const std::uint16_t falling = control_ & ~control;
    control_ = control;

    // The bridge is disabled by the inhibit or by commanded dynamic
    // braking, either of them a software disable.
    if (control & (drive_procedures::kBridgeDisableBit | drive_procedures::kDynamicBrakeBit)) {
        present_.erase(drive_procedures::kEventBridgeActive);
        present_.insert(drive_procedures::kEventSoftwareDisable);
    } else {
        Raise(drive_procedures::kEventBridgeActive, images);
        present_.erase(drive_procedures::kEventSoftwareDisable);
    }
    if (control & drive_procedures::kDynamicBrakeBit)
        Raise(drive_procedures::kEventDynamicBrakeActive, images);
    else
        present_.erase(drive_procedures::kEventDynamicBrakeActive);
    if (control & drive_procedures::kQuickStopBit) {
        Raise(drive_procedures::kEventStopActive, images);
        Raise(drive_procedures::kEventSoftwareStop, images);
    } else {
        present_.erase(drive_procedures::kEventStopActive);
        present_.erase(drive_procedures::kEventSoftwareStop);
    }
    // Starting takes a rising edge, so rewriting the control word with the bit still set does not
    // restart a run under way. Clearing the bit in mid-run ends it with neither the done nor the
    // error latch set.
    if ((rising & drive_procedures::kPhaseDetectBit) && phaseLeft_ < 0) {
        phaseLeft_ = phaseReads_;
        ++phaseRuns_;
    } else if (!(control & drive_procedures::kPhaseDetectBit)) {
        phaseLeft_ = -1;  // stopped before its end
    }
    if ((falling & drive_procedures::kMotionEngineBit) && engine_ != Engine::Idle) {
        // Turning the engine off ends what it ran.
        engine_ = Engine::Idle;
        engineState_ = 1;
        // The high byte is 0x01 while a program runs and the low byte is its sequence, so 0x0103
        // becomes 0x0003. The history gets no executing latch here, unlike at a run's own end.
        programWord_ = programWord_ & 0xFF;
        program_ = false;
        engineHoming_ = false;
        present_.erase(drive_procedures::kEventEngineExecuting);
    }
    // With the engine bit set in the same word no homing is started here. The homing bit is not
    // cleared when the homing ends, so the next one needs it released and set again.
    if ((rising & drive_procedures::kHomingBit) && homingLeft_ < 0 && !(control & drive_procedures::kMotionEngineBit)) {
        homingLeft_ = homingReads_;
        Raise(drive_procedures::kEventHomeActive, images);
    } else if ((falling & drive_procedures::kHomingBit) && homingLeft_ >= 0) {
        // The request released before the homing ended: it stops, not homed.
        homingLeft_ = -1;
        present_.erase(drive_procedures::kEventHomeActive);
    }
    if (image.size() >= 4) {
        const auto control1 = static_cast<std::uint16_t>(drive_procedures::Word(image, 2));
        // A jog is recorded for each change of bits 3 to 6, the release included, which gives
        // direction 0. A word of 0x0028 gives direction 1 and 0x28 >> 5 = 1 as the second value;
        // with both direction bits set, bit 3 wins.
        if ((control1 & drive_procedures::kJogBits) != (control1_ & drive_procedures::kJogBits)) {
            const int direction = (control1 & 0x08) ? 1 : (control1 & 0x10) ? 2 : 0;
            jogs_.push_back({direction, (control1 >> 5) & 0x3});
        }
        control1_ = control1;
    }
}

void DriveProcedures::AdvanceHistoryReads(Images& images)
{
    // A count of n ends the procedure at its n-th history read, which
    // answers with the latch already set.
    if (phaseLeft_ >= 0 && (phaseLeft_ == 0 || --phaseLeft_ == 0)) {
        // A count of 3 goes 2, 1, 0 and ends at the third read. A count of 0 ends at the first, as
        // 1 does; testing for 0 first keeps it from falling to -1, which would mean no run.
        phaseLeft_ = -1;
        if (phaseFails_) {
            drive_procedures::SetEventBit(drive_procedures::kEventPhaseError, true, true, images);
            drive_procedures::SetEventBit(drive_procedures::kEventFeedbackError, true, true, images);
        } else {
            drive_procedures::SetEventBit(drive_procedures::kEventPhaseDone, true, true, images);
        }
        // The request bit reads back clear once the run is over.
        std::vector<std::uint8_t>& control = images[DriveProfile::kAmplifierEnableIndex];
        drive_procedures::PutWord(control, 0, drive_procedures::Word(control, 0) & ~drive_procedures::kPhaseDetectBit);
        // The stored word has to drop the bit as well, or the host's next request would show no
        // rising edge and start nothing.
        control_ = static_cast<std::uint16_t>(control_ & ~drive_procedures::kPhaseDetectBit);
    }
    // The motor's search counts no reads while it is under way.
    const bool searching = motorHoming_ && motorHoming_().underWay;
    if (homingLeft_ >= 0 && !searching && (homingLeft_ == 0 || --homingLeft_ == 0)) {
        homingLeft_ = -1;
        present_.erase(drive_procedures::kEventHomeActive);
        Homed(images);
        // A read ended this homing, whereas OnAccess refreshes the mode after writes, so it has to
        // be brought up to date here.
        ShowMode(images);
    }
}

void DriveProcedures::TakeEngineCommand(Images& images)
{
    const std::vector<std::uint8_t>& image = images[drive_procedures::kEngineCommandIndex];
    const int command = static_cast<int>(drive_procedures::Word(image, 0));
    const int argument = static_cast<int>(drive_procedures::Word(image, 2));
    commands_.emplace_back(command, argument);
    switch (command) {
    case 6:  // load
        engine_ = Engine::Loading;
        engineLeft_ = loadReads_;
        engineState_ = 3;
        break;
    case 1:  // run
    case 7:  // single step
    case 4:  // the dynamic move
        if (startFails_) {
            // A refused start marks the high byte with 0xFF, keeps the low one and leaves the
            // engine ready: 0x0003 becomes 0xFF03.
            programWord_ = static_cast<std::uint16_t>(0xFF00 | (programWord_ & 0xFF));
            engine_ = Engine::Idle;
            engineState_ = 1;
            break;
        }
        // A single step stops at the next step, paused, and reports it.
        engine_ = command == 7 ? Engine::Paused : Engine::Running;
        engineLeft_ = runReads_;
        engineState_ = command == 7 ? 12 : 2;
        // The dynamic move is no program: it has no program position.
        program_ = command != 4;
        if (program_)
            programWord_ = static_cast<std::uint16_t>(0x0100 | (programWord_ & 0xFF));
        present_.insert(drive_procedures::kEventEngineExecuting);  // latched when the run ends
        engineHoming_ = false;
        if (command == 4) {
            const auto dynamic = images.find(drive_procedures::kDynamicProgramIndex);
            // Decided at the start from the block as it stands now, because the host may write
            // another record there before the move ends. A header word of 0x0210 has the low byte
            // 0x10 and counts as a home.
            engineHoming_ = dynamic != images.end() &&
                            (drive_procedures::Word(dynamic->second, 0) & 0xFF) == drive_procedures::kHomeRecordCode;
        }
        break;
    case 2:  // halt
    case 3:  // stop
        engine_ = Engine::Stopping;
        engineState_ = 7;
        engineHoming_ = false;
        present_.erase(drive_procedures::kEventEngineExecuting);
        break;
    default:  // bracket, breakpoints: recorded only
        break;
    }
}

void DriveProcedures::AdvanceEngineRead(Images& images)
{
    switch (engine_) {
    // Unlike the history counts, a load count of 2 answers two reads with loading and ends at the
    // third. A negative count keeps the engine loading until another command or the release of the
    // engine bit ends it.
    case Engine::Loading:
        if (engineLeft_ < 0)
            break;
        if (engineLeft_ > 0) {
            --engineLeft_;
            break;
        }
        engine_ = Engine::Idle;
        engineState_ = loadFails_ ? 4 : 1;
        break;
    case Engine::Running:
        // The break comes ahead of the motion and the count. A new run command at the same step
        // pauses again at the next status read, so the scripted position or the break step has to
        // change before the run goes on.
        if (positionSequence_ >= 0 && breakStep_ >= 0 && positionStep_ == breakStep_ && engineState_ == 2) {
            engine_ = Engine::Paused;
            engineState_ = 13;  // Break Point
            break;
        }
        // Reads are not counted while the motor moves; engineLeft_ is the number of further reads
        // that still answer with executing once it rests.
        if (motionUnderWay_ && motionUnderWay_())
            break;
        if (engineLeft_ > 0) {
            --engineLeft_;
            break;
        }
        engine_ = Engine::Idle;
        engineState_ = 1;
        programWord_ = programWord_ & 0xFF;
        program_ = false;
        present_.erase(drive_procedures::kEventEngineExecuting);
        drive_procedures::SetEventBit(drive_procedures::kEventEngineExecuting, true, true, images);
        if (engineHoming_) {
            engineHoming_ = false;
            Homed(images);
        }
        break;
    case Engine::Stopping:
        // A halted motion decelerates to rest before the engine is ready.
        if (motionUnderWay_ && motionUnderWay_())
            break;
        engine_ = Engine::Idle;
        engineState_ = 1;
        // The program is over: no program position any more.
        programWord_ = programWord_ & 0xFF;
        program_ = false;
        break;
    case Engine::Paused:
    case Engine::Idle:
        break;
    }
}

// The order of the writes is the order of precedence, the last one winning: the model's own
// events, those taken back, those raised by a setter, those held. An event raised by
// SetCommandedQuickStop so shows even while the control word's quick-stop bit is clear.
void DriveProcedures::Show(Images& images)
{
    // The present events the model owns.
    for (int event : {drive_procedures::kEventBridgeActive, drive_procedures::kEventDynamicBrakeActive,
                      drive_procedures::kEventSoftwareDisable, drive_procedures::kEventStopActive,
                      drive_procedures::kEventSoftwareStop, drive_procedures::kEventHomeActive,
                      drive_procedures::kEventEngineExecuting, drive_procedures::kEventAbsolutePositionValid})
        drive_procedures::SetEventBit(event, false, present_.contains(event), images);
    drive_procedures::SetEventBit(drive_procedures::kEventPhaseRunning, false, phaseLeft_ >= 0, images);
    for (int event : lowered_)
        if (!present_.contains(event))
            drive_procedures::SetEventBit(event, false, false, images);
    lowered_.clear();
    for (int event : raised_)
        drive_procedures::SetEventBit(event, false, true, images);
    for (const auto& [event, on] : held_)
        drive_procedures::SetEventBit(event, false, on, images);
    // The scripted position shows while a program runs or is paused.
    const bool active = program_ && (engine_ == Engine::Running || engine_ == Engine::Paused);
    std::optional<std::pair<int, int>> position;
    if (positionSequence_ >= 0)
        position = std::pair{positionSequence_, positionStep_};
    // A step the callback reports takes the place of the scripted one; with none reported, or
    // while paused, the scripted one stays.
    if (executing_ && engine_ == Engine::Running)
        if (const std::optional<std::pair<int, int>> running = executing_())
            position = running;
    if (active && position) {
        // Sequence 3 at step 5 makes the program word 0x0103 and the step word 0x0501. The
        // sequence stays in the low byte after the run, while the step word goes back to 0.
        programWord_ = static_cast<std::uint16_t>((programWord_ & 0xFF00) | (position->first & 0xFF));
        stepWord_ = (static_cast<std::uint32_t>(position->second & 0xFF) << 8) | 1;
    } else {
        stepWord_ = 0;
    }
    if (auto engine = images.find(drive_procedures::kEngineStatusIndex); engine != images.end()) {
        drive_procedures::PutWord(engine->second, drive_procedures::kProgramOffset, programWord_);
        drive_procedures::PutWord(engine->second, drive_procedures::kStepOffset, stepWord_ & 0xFFFF);
        drive_procedures::PutWord(engine->second, drive_procedures::kStepOffset + 2, stepWord_ >> 16);
        drive_procedures::PutWord(engine->second, drive_procedures::kStateOffset, EngineCode());
    }
}

std::uint16_t DriveProcedures::EngineCode() const
{
    // The engine is off until Drive_Control bit 4 turns it on: "Disabled".
    if (!(control_ & drive_procedures::kMotionEngineBit))
        return 0;
    // Below the feature level that brings the newer codes, the inner state is shown as it stands:
    // 13 at a break point, where the switch below gives 7.
    if (!engineCodes_)
        return engineState_;
    switch (engineState_) {
    case 4:  // a bad program: the drive's fault code
        return 4;
    case 7:  // halting: executing until the halt is over
        return 2;
    case 12:  // single step
        return 6;
    case 13:  // break point
        return 7;
    default:  // disabled, ready, executing, loading
        return engineState_;
    }
}

void DriveProcedures::Homed(Images& images)
{
    // Nothing here takes this event out again, so the position stays valid from the first homing
    // on. It has no history bit; each homing, a repeated one too, latches home done there instead.
    present_.insert(drive_procedures::kEventAbsolutePositionValid);
    drive_procedures::SetEventBit(drive_procedures::kEventHomeDone, true, true, images);
}

void DriveProcedures::ShowMode(Images& images)
{
    const auto status = images.find(drive_procedures::kActiveModeStatusIndex);
    const auto request = images.find(drive_procedures::kSelectionRequestIndex);
    if (status == images.end() || request == images.end())
        return;
    // The checks rank the causes: engine, then homing, then jogging. The engine keeps the
    // requested source, homing and jogging put their own in its place, and with none of them the
    // mode is 0 with the requested source.
    std::uint32_t source = drive_procedures::Word(request->second, 2);
    std::uint32_t mode = 0;
    if (control_ & drive_procedures::kMotionEngineBit) {
        mode = 3;
    } else if (homingLeft_ >= 0) {
        mode = 1;
        source = drive_procedures::kSourceHoming;
    } else if (control1_ & drive_procedures::kJogDirectionBits) {
        mode = 2;
        source = drive_procedures::kSourceJogging;
    }
    drive_procedures::PutWord(status->second, 2, source);
    drive_procedures::PutWord(status->second, 4, mode);
}

}  // namespace drivesim

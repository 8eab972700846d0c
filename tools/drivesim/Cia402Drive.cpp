/*
 * Links a node's CiA 402 objects to the simulated drive behind them. Writes heard on the bus come
 * in through the node's write observer and power state changes through the state observer; both
 * are turned into edits of the drive's block images, each followed by NoteAccess so the drive's
 * own procedures react, and into calls on the motor when there is one. Reads go the other way:
 * devices on the node answer position, velocity and statusword from the current images. The mode
 * and the last controlword are the state the handlers share, kept under lock_, because the mode
 * decides what a controlword bit means.
 */
#include "tools/drivesim/Cia402Drive.h"

#include <optional>

#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/ImageBytes.h"
#include "tools/drivesim/MovingMotor.h"

namespace drivesim {

namespace {
namespace cia402_drive {

constexpr std::uint16_t kControlWord = 0x6040;
constexpr std::uint16_t kStatusWord = 0x6041;
constexpr std::uint16_t kModesOfOperation = 0x6060;
constexpr std::uint16_t kPositionActual = 0x6064;
constexpr std::uint16_t kVelocityActual = 0x606C;
constexpr std::uint16_t kTargetPosition = 0x607A;
constexpr std::uint16_t kProfileVelocity = 0x6081;
constexpr std::uint16_t kProfileAcceleration = 0x6083;
constexpr std::uint16_t kProfileDeceleration = 0x6084;
constexpr std::uint16_t kTargetVelocity = 0x60FF;

// The statusword's "operation enabled" and "target reached" bits.
constexpr std::uint16_t kOperationEnabled = 0x0004;
constexpr std::uint16_t kTargetReached = 0x0400;
// The controlword's mode-specific bits: the new set-point (homing start),
// the jog's plus and minus, and a relative set-point.
constexpr std::uint16_t kNewSetPoint = 0x0010;
constexpr std::uint16_t kJogPlus = 0x0020;
constexpr std::uint16_t kJogMinus = 0x0040;
// The same bit as kJogMinus: the mode in force decides which meaning applies, so the mode has to
// be tested before this bit is.
constexpr std::uint16_t kRelative = 0x0040;

// Drive_Control: the bridge inhibit, dynamic braking, the motion engine,
// the homing request and the quick stop; Drive_Control_1: jog plus and minus.
constexpr std::uint16_t kInhibit = 0x0001;
constexpr std::uint16_t kDynamicBrake = 0x0002;
constexpr std::uint16_t kEngineOn = 0x0010;
constexpr std::uint16_t kHomingRequest = 0x0020;
constexpr std::uint16_t kQuickStop = 0x0040;
constexpr std::uint16_t kJogPlusBit = 0x0008;
constexpr std::uint16_t kJogMinusBit = 0x0010;

// The drive's blocks: the mode selection request (the active-mode word,
// then the command source control), the velocity readings, the position
// values and the present status, which shows event 17 ("At Command").
constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
constexpr std::uint16_t kVelocityReadingsIndex = 0x11;
constexpr std::uint16_t kPositionValuesIndex = 0x12;
constexpr std::uint16_t kPresentStatusIndex = 0x02;
constexpr int kEventAtCommand = 17;

// The internal commanded input: the profile modes' command source.
constexpr std::uint16_t kProfileSource = 2;

// Profile velocities and ramps are fixed-point numbers with 16 fraction bits, per servo loop
// cycle; dividing by this gives the real value, so 0x00018000 (98304) is 1.5.
constexpr double kSixteenBits = 65536.0;

// The drive's modes of operation: its active-mode word (bit 0 the
// configuration, bits 1 to 3 the loops, 4 to 7 the profiler, 8 to 12 the
// source modifier, 13 and 14 the loop offset source) and command source
// control (0 the configuration's own, 1 the waveform generator, 2 the
// internal commanded input, 3 the interpolated command generator, 14 the
// flux reference tuning, 15 the auto-commutation).
struct ModeEntry {
    std::int8_t code;
    // Mode 1 has 0x2148: configuration 0, loops 4, profiler 4, source modifier 1, loop offset
    // source 1. Mode -63 has 0x2149, the same in configuration 1.
    std::uint16_t word;
    // Modes can share a word and differ here alone: -93 and 3 both run 0x2124, the first from
    // source 1, the second from source 2.
    std::uint16_t source;
};
constexpr ModeEntry kModes[] = {
    {-98, 0x0000, 0},  {-34, 0x0001, 0}, {-35, 0x0000, 14}, {-33, 0x0000, 15}, {-76, 0x2112, 1},  {-12, 0x2113, 1},
    {-77, 0x2114, 1},  {-13, 0x2115, 1}, {-78, 0x2116, 1},  {-14, 0x2117, 1},  {-79, 0x2118, 1},  {-15, 0x2119, 1},
    {7, 0x2118, 3},    {-57, 0x2119, 3}, {-92, 0x2122, 1},  {-28, 0x2123, 1},  {4, 0x2122, 2},    {-60, 0x2123, 2},
    {-93, 0x2124, 1},  {3, 0x2124, 2},   {-29, 0x2127, 1},  {-61, 0x2127, 2},  {-94, 0x2146, 1},  {-30, 0x2147, 1},
    {-126, 0x2146, 2}, {-62, 0x2147, 2}, {-95, 0x2148, 1},  {-31, 0x2149, 1},  {1, 0x2148, 2},    {-63, 0x2149, 2},
    {10, 0x4132, 2},   {-54, 0x4133, 2}, {9, 0x4134, 2},    {-55, 0x4135, 2},  {-117, 0x4136, 2}, {-53, 0x4137, 2},
    {8, 0x4138, 2},    {-56, 0x4139, 2},
};
// The modes that run one of the drive's procedures in a configuration.
constexpr std::int8_t kJogModes[] = {-116, -52};
constexpr std::int8_t kHomingModes[] = {6, -58};
constexpr std::int8_t kEngineMode = -20;

bool IsOneOf(std::int8_t mode, const std::int8_t (&modes)[2])
{
    return mode == modes[0] || mode == modes[1];
}

// The word and source a mode runs; none for a mode the drive lacks.
std::optional<ModeEntry> EntryOf(std::int8_t mode)
{
    for (const ModeEntry& entry : kModes)
        if (entry.code == mode)
            return entry;
    // Procedure modes have no row in the table. They run with source 0 and a word that is just the
    // configuration: 0 for the first code of each pair, 1 for the second.
    if (IsOneOf(mode, kJogModes) || IsOneOf(mode, kHomingModes))
        return ModeEntry{mode, static_cast<std::uint16_t>(mode == kJogModes[0] || mode == kHomingModes[0] ? 0 : 1), 0};
    if (mode == kEngineMode)
        return ModeEntry{mode, 0, 0};
    return std::nullopt;
}

// Whether a mode takes a profile position set-point.
bool ProfilePosition(std::int8_t mode)
{
    const std::optional<ModeEntry> entry = EntryOf(mode);
    // Bits 1 to 3 of the word give the loops, and 3 or more counts as a position mode. Mode 1
    // (0x2148) gives 4 and passes; mode 3 (0x2124) gives 2 and does not; mode 7 gives 4 but has
    // source 3, so it fails on the source.
    return entry && entry->source == kProfileSource && ((entry->word >> 1) & 7) >= 3;
}

}  // namespace cia402_drive
}  // namespace

// The callbacks registered here capture `this`, and the destructor takes them off the node again,
// so the node has to outlive this object. `motor` may be null: modes, control bits and readings
// still work, and profile moves and velocities are skipped.
Cia402Drive::Cia402Drive(DriveSimulator& drive, CanOpenNode& node, MovingMotor* motor)
    : drive_(drive),
      node_(node),
      motor_(motor)
{
    using namespace cia402_drive;
    // The defaults are in the dictionary before the observers exist, so the first set-point finds
    // a velocity and ramps even if the master never writes them.
    node_.SetObject(kProfileVelocity, 0, image_bytes::LittleEndian(kDefaultProfileVelocity, 4));
    node_.SetObject(kProfileAcceleration, 0, image_bytes::LittleEndian(kDefaultProfileRamp, 4));
    node_.SetObject(kProfileDeceleration, 0, image_bytes::LittleEndian(kDefaultProfileRamp, 4));
    node_.SetObjectDevice(kPositionActual, 0,
                          [this](std::vector<std::uint8_t>* value) { return Reading(kPositionValuesIndex, value); },
                          {});
    node_.SetObjectDevice(kVelocityActual, 0,
                          [this](std::vector<std::uint8_t>* value) { return Reading(kVelocityReadingsIndex, value); },
                          {});
    node_.SetObjectDevice(kStatusWord, 0, [this](std::vector<std::uint8_t>* value) { return ReadStatusWord(value); },
                          {});
    node_.SetWriteObserver([this](std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value) {
        OnWrite(index, subIndex, value);
    });
    node_.PowerStateMachine().SetStateObserver([this](Cia402StateMachine::State state) { OnState(state); });
}

Cia402Drive::~Cia402Drive()
{
    using namespace cia402_drive;
    // Observers go first, then the devices, whose removal hands the three objects back to the
    // node's dictionary.
    node_.PowerStateMachine().SetStateObserver({});
    node_.SetWriteObserver({});
    for (const std::uint16_t index : {kPositionActual, kVelocityActual, kStatusWord})
        node_.SetObjectDevice(index, 0, {}, {});
}

void Cia402Drive::OnState(Cia402StateMachine::State state)
{
    using namespace cia402_drive;
    // Quick stop active also carries the "operation enabled" bit in CiA 402, so it counts as
    // active here and is told apart below.
    const bool active = (Cia402StateMachine::StatusOf(state) & kOperationEnabled) != 0;
    if (!active) {
        // Without power the bridge is inhibited and a pending quick stop dropped; the dynamic
        // brake, engine and homing bits stay as they were.
        ChangeControl(kInhibit, kQuickStop, 0, 0);
        return;
    }
    const bool quick = state == Cia402StateMachine::State::QuickStopActive;
    // Both active states release the inhibit and the dynamic brake. The quick stop bit is set on
    // entering quick stop and cleared on return to normal operation.
    ChangeControl(quick ? kQuickStop : 0,
                  static_cast<std::uint16_t>(kInhibit | kDynamicBrake | (quick ? 0 : kQuickStop)), 0, 0);
}

void Cia402Drive::OnWrite(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& value)
{
    using namespace cia402_drive;
    // The objects followed here all sit at sub-index 0, and the first byte is read below without a
    // further check.
    if (subIndex != 0 || value.empty())
        return;
    switch (index) {
    case kModesOfOperation:
        // Mode codes are signed: byte 0xC1 is mode -63.
        TakeMode(static_cast<std::int8_t>(value[0]));
        break;
    case kControlWord:
        // Low byte first; a one-byte write leaves the high byte 0.
        TakeControlWord(static_cast<std::uint16_t>(value[0] | (value.size() > 1 ? value[1] << 8 : 0)));
        break;
    // These two reach the motor at once. Target position, profile velocity and deceleration are
    // not handled here, because TakeControlWord reads them from the node when a set-point starts.
    case kTargetVelocity:
    case kProfileAcceleration:
        TakeProfileVelocity();
        break;
    default:
        break;
    }
}

void Cia402Drive::TakeMode(std::int8_t mode)
{
    using namespace cia402_drive;
    const std::optional<ModeEntry> entry = EntryOf(mode);
    // An unknown code changes nothing: the previous mode stays in force, here and in the drive.
    if (!entry)
        return;
    std::int8_t previous = 0;
    {
        // The lock covers just the swap and is released before the calls into drive and motor.
        std::lock_guard guard(lock_);
        previous = mode_;
        mode_ = mode;
    }
    // The mode runs as the drive's own active mode.
    if (std::optional<std::vector<std::uint8_t>> request = drive_.GetBlockImage(kSelectionRequestIndex);
        request && request->size() >= 4) {
        // Only the first two words are replaced; the rest of the block is written back as read.
        // The image is stored before the access is noted, so the procedures see the new mode.
        image_bytes::PutWord(*request, 0, entry->word);
        image_bytes::PutWord(*request, 2, entry->source);
        drive_.SetBlockImage(kSelectionRequestIndex, std::move(*request));
        drive_.NoteAccess(kSelectionRequestIndex, true);
    }
    // Hands the motor the target velocity and acceleration the node holds now, so values written
    // before the mode change count too.
    TakeProfileVelocity();
    // Leaving a procedure's mode ends what it asked of the drive.
    std::uint16_t set = 0;
    std::uint16_t clear = 0;
    std::uint16_t clear1 = 0;
    // Selecting the engine mode is itself the request, whereas homing and jog wait for a
    // controlword.
    if (mode == kEngineMode)
        set |= kEngineOn;
    else if (previous == kEngineMode)
        clear |= kEngineOn;
    // Going from one homing mode to the other keeps the request; the jog test below treats its
    // pair the same way.
    if (IsOneOf(previous, kHomingModes) && !IsOneOf(mode, kHomingModes))
        clear |= kHomingRequest;
    if (IsOneOf(previous, kJogModes) && !IsOneOf(mode, kJogModes))
        clear1 |= kJogPlusBit | kJogMinusBit;
    if (set != 0 || clear != 0 || clear1 != 0)
        ChangeControl(set, clear, 0, clear1);
}

void Cia402Drive::TakeControlWord(std::uint16_t word)
{
    using namespace cia402_drive;
    std::uint16_t previous = 0;
    std::int8_t mode = 0;
    {
        std::lock_guard guard(lock_);
        // The previous word is kept in every mode. A new set-point bit already high when a
        // position mode is selected therefore starts no move until it has been dropped and raised
        // again.
        previous = controlWord_;
        controlWord_ = word;
        mode = mode_;
    }
    if (IsOneOf(mode, kJogModes)) {
        // Jog follows the level of the bits: 0x002F sets jog plus (0x0008) and clears jog minus
        // (0x0010), and a word with neither bit clears both.
        const auto plus = static_cast<std::uint16_t>((word & kJogPlus) != 0 ? kJogPlusBit : 0);
        const auto minus = static_cast<std::uint16_t>((word & kJogMinus) != 0 ? kJogMinusBit : 0);
        ChangeControl(0, 0, static_cast<std::uint16_t>(plus | minus),
                      static_cast<std::uint16_t>((kJogPlusBit | kJogMinusBit) & ~(plus | minus)));
    } else if (IsOneOf(mode, kHomingModes)) {
        // The homing request follows the bit's level, so dropping the bit withdraws it.
        if ((word & kNewSetPoint) != 0)
            ChangeControl(kHomingRequest, 0, 0, 0);
        else
            ChangeControl(0, kHomingRequest, 0, 0);
    } else if (ProfilePosition(mode) && (word & kNewSetPoint) != 0 && (previous & kNewSetPoint) == 0 &&
               motor_ != nullptr) {
        // Reached on the rising edge alone: 0x000F then 0x001F starts a move, a repeated 0x001F
        // does not.
        const double rate = LoopRate();
        // Per-cycle units become per-second units: velocity scales with the loop rate, the ramps
        // with its square. At a rate of 10000, a velocity of 0x00018000 gives 15000 per second.
        const double velocity = NodeLong(kProfileVelocity) / kSixteenBits * rate;
        const double acceleration = NodeLong(kProfileAcceleration) / kSixteenBits * rate * rate;
        const double deceleration = NodeLong(kProfileDeceleration) / kSixteenBits * rate * rate;
        motor_->StartProfileMove(NodeLong(kTargetPosition), (word & kRelative) != 0, velocity, acceleration,
                                 deceleration);
    }
}

void Cia402Drive::TakeProfileVelocity()
{
    using namespace cia402_drive;
    if (motor_ == nullptr)
        return;
    const double rate = LoopRate();
    // Same scaling as for a position move. The target is signed, so a negative one keeps its
    // direction.
    motor_->SetProfileVelocity(NodeLong(kTargetVelocity) / kSixteenBits * rate,
                               NodeLong(kProfileAcceleration) / kSixteenBits * rate * rate);
}

// Changes bits of the two control words: `set` and `clear` act on the first, `set1` and `clear1`
// on the second. Bits named in neither mask keep their value, which lets power state, homing, jog
// and engine share the block. Without the block nothing happens.
void Cia402Drive::ChangeControl(std::uint16_t set, std::uint16_t clear, std::uint16_t set1, std::uint16_t clear1)
{
    using namespace cia402_drive;
    std::optional<std::vector<std::uint8_t>> image = drive_.GetBlockImage(DriveProfile::kAmplifierEnableIndex);
    if (!image || image->size() < 2)
        return;
    // Clearing comes before setting, so a bit named in both masks ends up set.
    image_bytes::PutWord(*image, 0, static_cast<std::uint16_t>((image_bytes::Word(*image, 0) & ~clear) | set));
    image_bytes::PutWord(*image, 2, static_cast<std::uint16_t>((image_bytes::Word(*image, 2) & ~clear1) | set1));
    drive_.SetBlockImage(DriveProfile::kAmplifierEnableIndex, std::move(*image));
    // Noted as a write after the image is stored, so the drive's procedures act on the new bits as
    // they would after a master's write.
    drive_.NoteAccess(DriveProfile::kAmplifierEnableIndex, true);
}

std::int32_t Cia402Drive::NodeLong(std::uint16_t index) const
{
    const std::optional<std::vector<std::uint8_t>> value = node_.GetObject(index, 0);
    // The four bytes are taken as signed, as targets can be negative; an object the node lacks
    // reads as 0.
    return value ? static_cast<std::int32_t>(image_bytes::Long(*value, 0)) : 0;
}

std::uint32_t Cia402Drive::Reading(std::uint16_t index, std::vector<std::uint8_t>* value) const
{
    // The read is noted before the image is fetched, so whatever the drive's procedures update on
    // it is in the answer.
    drive_.NoteAccess(index, false);
    const std::optional<std::vector<std::uint8_t>> image = drive_.GetBlockImage(index);
    // The value is the first four bytes of the block, so a missing or shorter block aborts the
    // upload.
    if (!image || image->size() < 4)
        return CanOpenNode::kAbortNoObject;
    value->assign(image->begin(), image->begin() + 4);
    return 0;
}

std::uint32_t Cia402Drive::ReadStatusWord(std::vector<std::uint8_t>* value) const
{
    using namespace cia402_drive;
    // The state machine supplies the state bits; "target reached" comes from the drive's present
    // status. With event 17 showing, 0x0027 is answered as 0x0427. If the drive has no present
    // status block, the word goes out without that bit and the read still succeeds.
    auto word = node_.PowerStateMachine().StatusWord();
    drive_.NoteAccess(kPresentStatusIndex, false);
    std::optional<std::vector<std::uint8_t>> present = drive_.GetBlockImage(kPresentStatusIndex);
    if (present && DriveProcedures::StatusEvent({{kPresentStatusIndex, std::move(*present)}}, kEventAtCommand))
        word = static_cast<std::uint16_t>(word | kTargetReached);
    *value = image_bytes::LittleEndian(word, 2);
    return 0;
}

double Cia402Drive::LoopRate() const
{
    // The 0 without a motor is never used for scaling: both callers check for a motor first.
    return motor_ != nullptr ? motor_->Servo().LoopRate() : 0.0;
}

}  // namespace drivesim

/*
 * Exchanges state between the motor model and the drive's block images. TakeImages is the entry
 * for each access: it first lets time pass under the old state, then takes what was written, lets
 * Drive settle the loops, and last writes the readings from the result. Status events and wired
 * switches are refreshed at each access, while velocity, current, position and encoder values are
 * filled in only when their own block is read. Speeds in the images are counts a loop sample with
 * 16 fraction bits, and currents are parts of twice the peak current.
 */
#include "tools/drivesim/MovingMotorState.h"

// The moving motor in the drive's images: the readings it shows (status,
// velocity, currents, positions, encoder, switches) and the writes it takes
// (loop blocks, generator, motion engine commands).

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/EngineMotion.h"
#include "tools/drivesim/HomingSearch.h"
#include "tools/drivesim/ImageBytes.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

// Gives one 16-bit word of a servo signal, as a reader that picks signals by selector sees it. A
// selector that is not known gives 0.
std::uint16_t MovingMotor::State::ServoWord(std::uint16_t signal) const
{
    // The 32-bit signals: the low word at the signal's selector, the high
    // word at the one after it.
    const double rate = servo.LoopRate();
    // 16384 stands for twice the peak current: with a peak of 10 A, 5 A gives 4096.
    const double currentCounts = 16384.0 / (2.0 * servo.GetPlant().peakAmps);
    const auto isWide = [](std::uint16_t selector) {
        switch (selector) {
        case moving_motor::kSignalCurrentTarget:
        case moving_motor::kSignalVelocityFeedback:
        case moving_motor::kSignalVelocityMeasured:
        case moving_motor::kSignalVelocityTarget:
        case moving_motor::kSignalVelocityDemand:
        case moving_motor::kSignalVelocityError:
        case moving_motor::kSignalPositionMeasured:
        case moving_motor::kSignalPositionTarget:
        case moving_motor::kSignalPositionDemand:
        case moving_motor::kSignalPositionError:
            return true;
        default:
            return false;
        }
    };
    // A selector that is not wide itself but follows a wide one means that signal's high word.
    // Testing the selector itself first keeps a wide signal that directly follows another from
    // being taken for its high word.
    const bool high = !isWide(signal) && signal > 0 && isWide(static_cast<std::uint16_t>(signal - 1));
    const std::uint16_t first = high ? static_cast<std::uint16_t>(signal - 1) : signal;
    double value = 0.0;
    switch (first) {
    case moving_motor::kSignalVelocityFeedback:
    case moving_motor::kSignalVelocityMeasured:
        value = servo.Velocity() / rate * moving_motor::kSixteenBits;
        break;
    case moving_motor::kSignalVelocityTarget:
    case moving_motor::kSignalVelocityDemand:
        value = servo.CommandedVelocity() / rate * moving_motor::kSixteenBits;
        break;
    case moving_motor::kSignalVelocityError:
        value = (servo.CommandedVelocity() - servo.Velocity()) / rate * moving_motor::kSixteenBits;
        break;
    case moving_motor::kSignalPositionMeasured:
        value = servo.Position();
        break;
    case moving_motor::kSignalPositionTarget:
    case moving_motor::kSignalPositionDemand:
        value = servo.PositionCommand();
        break;
    case moving_motor::kSignalPositionError:
        value = servo.FollowingError();
        break;
    case moving_motor::kSignalCurrentTarget:
        // 32 bits with 16 fraction bits, as the current readings hold it.
        value = servo.CurrentCommand() * currentCounts * 4.0;
        break;
    default:
        // The single-word currents: demand and measured.
        if (signal == moving_motor::kSignalCurrentDemand)
            return static_cast<std::uint16_t>(static_cast<std::int16_t>(
                std::clamp(std::lround(servo.CurrentCommand() * currentCounts), -32768L, 32767L)));
        if (signal == moving_motor::kSignalCurrentMeasured)
            return static_cast<std::uint16_t>(static_cast<std::int16_t>(
                std::clamp(std::lround(servo.CurrentAmps() * currentCounts), -32768L, 32767L)));
        return 0;
    }
    // The value is held within 32 bits before it is split, so an extreme value stops at the end of
    // the range and does not change sign. A velocity of 1.5 counts a sample is 98304, or 0x18000:
    // low word 0x8000, high word 1.
    const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX))));
    return static_cast<std::uint16_t>(high ? whole >> 16 : whole & 0xFFFF);
}

// Fills five 32-bit fields from byte 0: the measured velocity twice, the commanded one twice, then
// the error at byte 16.
void MovingMotor::State::ShowVelocity(moving_motor::Images& images) const
{
    const auto readings = images.find(moving_motor::kVelocityStatusIndex);
    if (readings == images.end())
        return;
    const double rate = servo.LoopRate();
    const double values[] = {servo.Velocity(), servo.Velocity(), servo.CommandedVelocity(), servo.CommandedVelocity(),
                             servo.CommandedVelocity() - servo.Velocity()};
    for (std::size_t field = 0; field < std::size(values); ++field)
        moving_motor::PutLong(readings->second, 4 * field, values[field] / rate * moving_motor::kSixteenBits);
}

// The command appears twice, as a 32-bit value and as a word with a quarter of its scale. A
// command of 5 A with a 10 A peak is 16384 in the first and 4096 in the second; the measured
// current and the error follow on the word scale.
void MovingMotor::State::ShowCurrents(moving_motor::Images& images) const
{
    const auto readings = images.find(moving_motor::kCurrentStatusIndex);
    if (readings == images.end())
        return;
    std::vector<std::uint8_t>& bytes = readings->second;
    const double unit = 2.0 * servo.GetPlant().peakAmps;
    const double command = servo.CurrentCommand() / unit;
    const double measured = servo.CurrentAmps() / unit;
    moving_motor::PutLong(bytes, 0, command * 65536.0);
    moving_motor::PutShort(bytes, 4, command * 16384.0);
    moving_motor::PutShort(bytes, 6, measured * 16384.0);
    moving_motor::PutShort(bytes, 8, (command - measured) * 16384.0);
}

// Works out which wired switches the rotor is on, blocks torque at the limits and shows the input
// states. The switch fields are bit masks, and a mask of 0 means not wired.
void MovingMotor::State::ShowSwitches(moving_motor::Images& images)
{
    const Options::Switches& w = options.switches;
    const std::uint16_t wired = w.positiveLimit | w.negativeLimit | w.home;
    if (wired == 0)
        return;
    // Switches stay where they are on the board, so the shift that homing gave the drive's frame
    // is taken off before comparing.
    const double at = servo.Position() - frameShift;
    inputs = 0;
    if (at >= w.positiveCounts)
        inputs |= w.positiveLimit;
    if (at <= w.negativeCounts)
        inputs |= w.negativeLimit;
    if (std::fabs(at - w.homeCounts) <= w.homeWidth / 2.0)
        inputs |= w.home;
    // Set before the image is looked up, so the limits act on the servo even when there is no
    // input states block to show them in.
    servo.SetTorqueInhibit((inputs & w.positiveLimit) != 0, (inputs & w.negativeLimit) != 0);
    const auto states = images.find(moving_motor::kInputStatesIndex);
    if (states == images.end() || states->second.size() < 2)
        return;
    // Only the wired bits are replaced. With a word of 0x00F0, wired 0x0030 and inputs 0x0010, the
    // result is 0x00D0: the other bits stay as the drive had them.
    const auto word = static_cast<std::uint16_t>((moving_motor::Word(states->second, 0) & ~wired) | inputs);
    states->second[0] = static_cast<std::uint8_t>(word & 0xFF);
    states->second[1] = static_cast<std::uint8_t>(word >> 8);
}

// The order matters. Time up to this access runs under the old settings, sourceOn and bridgeOn
// must be fresh before Drive uses them, and the readings come after Drive so that they show what
// this access changed.
void MovingMotor::State::TakeImages(std::uint16_t index, bool write, moving_motor::Images& images)
{
    Advance();
    // A drive without the active mode status (below level 48) has no such
    // selection: its current alone decides.
    const auto status = images.find(moving_motor::kActiveModeStatusIndex);
    sourceOn = status == images.end() || moving_motor::Word(status->second, 2) == kAutoCommutationSource;
    // Without the enable block bridgeOn keeps its last value; an image too short for the control
    // word counts as off. A record is made only when the state changes.
    if (const auto enable = images.find(DriveProfile::kAmplifierEnableIndex); enable != images.end()) {
        const bool on = enable->second.size() >= 2 &&
                        (moving_motor::Word(enable->second, 0) & moving_motor::kBridgeDisableBit) == 0;
        if (on != bridgeOn) {
            bridgeOn = on;
            Record(Write::Kind::Bridge, on ? 1 : 0);
        }
    }
    if (write && index == kGeneratorIndex) {
        if (const auto image = images.find(index); image != images.end())
            TakeGenerator(image->second);
    }
    if (write && index == kCommandedInputIndex) {
        if (const auto image = images.find(index); image != images.end()) {
            command = static_cast<std::int32_t>(moving_motor::Long(image->second, moving_motor::kInputFourOffset));
            Record(Write::Kind::CommandedInput, command);
            Count(Event::CommandedInput);
        }
    }
    ShowSwitches(images);
    // Taken before Drive, so that a quick stop, a jog or homing present in the same images still
    // ends the motion just started.
    if (write && index == moving_motor::kEngineCommandIndex)
        TakeEngineCommand(images);
    Drive(images);
    ShowStatus(images);
    engine.Exchange(images);
    if (!write && index == moving_motor::kFeedbackSensorIndex && !sourceOn)
        ShowPosition(images);
    if (!write && index == moving_motor::kPositionValuesIndex && !sourceOn)
        ShowPositionValues(images);
    if (!write && index == moving_motor::kVelocityStatusIndex)
        ShowVelocity(images);
    if (!write && index == moving_motor::kCurrentStatusIndex)
        ShowCurrents(images);
    // A rotor that comes to be held is pulled to the forced angle nearest it.
    const bool holding = Holds();
    // forced goes on adding up while nothing holds the rotor. At the moment a hold begins it is
    // therefore brought back near the rotor through Nearest; doing so at each access would drop
    // turns that the rotor still has to follow.
    if (holding && !wasHolding)
        forced = model.RotorAngle() + moving_motor::Nearest(forced - model.RotorAngle());
    wasHolding = holding;
    model.Step(forced, holding);
    // The encoder is shown after the model's step, so it gives the rotor angle of this access and
    // not of the one before.
    if (!write && index == moving_motor::kFeedbackSensorIndex)
        ShowEncoder(images);
}

// Carries out one motion engine command, a code word followed by an argument word. A load only
// remembers the area, so it must come before the run that uses it, and the area stays loaded for
// later runs.
void MovingMotor::State::TakeEngineCommand(moving_motor::Images& images)
{
    const auto block = images.find(moving_motor::kEngineCommandIndex);
    if (block == images.end() || block->second.size() < 4)
        return;
    const std::uint32_t code = moving_motor::Word(block->second, 0);
    const std::uint32_t argument = moving_motor::Word(block->second, 2);
    // The engine moves from where the position loop stands.
    const double from = servo.GetMode() == ServoModel::Mode::Position ? servo.PositionCommand() : servo.Position();
    const double rate = servo.LoopRate();
    switch (code) {
    case moving_motor::kEngineLoad:
        loadedArea = static_cast<int>(argument);
        break;
    case moving_motor::kEngineRun:
        // A run is dropped without any effect when the bridge is off, no area is loaded or there
        // is no program source. Here the argument is the sequence to run, not an area.
        if (!servo.BridgeOn() || loadedArea < 0 || !programSource)
            break;
        engine.StartSequence(programSource(), loadedArea, static_cast<int>(argument), from, rate);
        break;
    case moving_motor::kEngineDynamic:
        if (!servo.BridgeOn())
            break;
        if (const auto program = images.find(moving_motor::kDynamicProgramIndex); program != images.end())
            engine.StartDynamic(program->second, from, rate);
        break;
    // Both codes end in the same halt.
    case moving_motor::kEngineHalt:
    case moving_motor::kEngineStop:
        engine.Halt();
        break;
    default:
        break;
    }
}

// Works out four events from the servo and puts them into the images. Windows whose limit blocks
// are missing stay at zero, so only an exact match then counts as standing still, at speed or in
// position.
void MovingMotor::State::ShowStatus(moving_motor::Images& images)
{
    const double rate = servo.LoopRate();
    double zeroWindow = 0.0;
    double atSpeedWindow = 0.0;
    double inPositionWindow = 0.0;
    if (const auto limits = images.find(moving_motor::kVelocityLimitsIndex); limits != images.end()) {
        zeroWindow =
            moving_motor::Long(limits->second, moving_motor::kZeroSpeedOffset) / moving_motor::kSixteenBits * rate;
        atSpeedWindow =
            moving_motor::Long(limits->second, moving_motor::kAtSpeedOffset) / moving_motor::kSixteenBits * rate;
    }
    if (const auto limits = images.find(moving_motor::kPositionLimitsIndex); limits != images.end())
        inPositionWindow = std::fabs(static_cast<double>(
            static_cast<std::int32_t>(moving_motor::Long(limits->second, moving_motor::kInPositionOffset))));
    // While the forced angle is the source the loops do not drive the motor, so none of the four
    // events is present.
    const bool loops = !sourceOn;
    const bool on = loops && servo.BridgeOn();
    // Stays false in the current loop, which has no such test. In the position loop the engine
    // must also have stopped moving, since a small following error in mid-move does not mean
    // arrival.
    bool atCommand = false;
    if (on && servo.GetMode() == ServoModel::Mode::Velocity)
        atCommand = std::fabs(servo.Velocity() - servo.CommandValue()) <= atSpeedWindow;
    else if (on && servo.GetMode() == ServoModel::Mode::Position)
        atCommand = !engine.Moving() && std::fabs(servo.FollowingError()) <= inPositionWindow;
    const std::pair<int, bool> events[] = {
        {moving_motor::kEventZeroVelocity, loops && std::fabs(servo.Velocity()) <= zeroWindow},
        {moving_motor::kEventAtCommand, atCommand},
        {moving_motor::kEventFollowingError, loops && servo.FollowingErrorTripped()},
        {moving_motor::kEventOverSpeed, loops && servo.OverSpeedTripped()},
    };
    // The call with false follows the condition at each access. The call with true is made only
    // when the condition newly appears, so if that mark is cleared elsewhere it does not return
    // until the condition has gone and come back.
    for (const auto& [event, present] : events) {
        DriveProcedures::PutStatusEvent(images, event, false, present);
        bool& shown = shownEvents[event];
        if (present && !shown)
            DriveProcedures::PutStatusEvent(images, event, true, true);
        shown = present;
    }
}

void MovingMotor::State::ShowPositionValues(moving_motor::Images& images) const
{
    const auto values = images.find(moving_motor::kPositionValuesIndex);
    if (values == images.end())
        return;
    // While the engine runs, its target differs from the position commanded at this moment;
    // without it the two fields show the same value.
    const double target = engine.Running() ? engine.Target() : servo.PositionCommand();
    moving_motor::PutLong(values->second, 0, servo.Position());
    moving_motor::PutLong(values->second, 4, target);
    moving_motor::PutLong(values->second, 8, servo.PositionCommand());
    moving_motor::PutLong(values->second, 12, servo.FollowingError());
}

// Writes the rotor's count as the encoder would give it, scaled by the interpolation exponent, low
// byte first.
void MovingMotor::State::ShowEncoder(moving_motor::Images& images)
{
    const auto sensors = images.find(moving_motor::kFeedbackSensorIndex);
    if (sensors == images.end() || sensors->second.size() < moving_motor::kFeedbackValueOffset + 4)
        return;
    std::uint32_t exponent = 0;
    // The exponent is held to 24 at most, which bounds the shift below whatever the block
    // contains. Without the feedback block it is 0.
    if (const auto feedback = images.find(moving_motor::kMotorFeedbackIndex); feedback != images.end())
        exponent =
            std::min<std::uint32_t>(moving_motor::Word(feedback->second, moving_motor::kInterpolationOffset), 24);
    // Multiplying before dividing by 64 keeps the finer part of the count: 1000 with exponent 8
    // gives 256000 / 64 = 4000, exponent 6 gives 1000 back, and exponent 0 gives 15 with the rest
    // cut off.
    const std::int64_t count = model.CountAt(model.RotorAngle());
    const auto value =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(count * (std::int64_t{1} << exponent) / 64));
    for (std::size_t i = 0; i < 4; ++i)
        sensors->second[moving_motor::kFeedbackValueOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Puts the servo's position into the first four bytes of the sensor block, apart from the encoder
// value that ShowEncoder writes further on.
void MovingMotor::State::ShowPosition(moving_motor::Images& images)
{
    const auto sensors = images.find(moving_motor::kFeedbackSensorIndex);
    if (sensors == images.end() || sensors->second.size() < 4)
        return;
    // Going through 64 bits keeps the low 32 bits of the rounded count, so -1 becomes 0xFFFFFFFF.
    // A position beyond 32 bits wraps here, whereas ServoWord stops at the end of the range.
    const auto value = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(servo.Position())));
    for (std::size_t i = 0; i < 4; ++i)
        sensors->second[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace drivesim

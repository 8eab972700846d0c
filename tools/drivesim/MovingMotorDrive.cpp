/*
 * Turns simulated time and the drive's block images into commands for a servo model and into a
 * forced rotor angle. Drive reads the images and settles the loop, the command source, the bridge
 * and any homing or jog; Advance turns elapsed time into whole updates, and Update runs the loops
 * for one of them. Within an update a homing search goes before the motion engine, and the engine
 * before the command source. They share frameShift, the distance from the board's fixed switch
 * positions to the drive's own position frame, which a found reference changes.
 */
#include "tools/drivesim/MovingMotorState.h"

// The moving motor driven by the drive: drive time running on, the loop
// and command source the drive's blocks select, the waveform generator, the
// analog command inputs and the homing search.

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

// An analog input goes before the profile, and the profile before the generator. With no source
// selected nothing is sent, so the servo is left with the command it had; Drive does the zeroing
// when a source stops.
void MovingMotor::State::CommandServo()
{
    if (analogInput >= 0) {
        servo.Command(servoMode, analogCommand);
        return;
    }
    if (profileCommands) {
        // The profile gives a velocity. With another loop selected it sends nothing, and the
        // generator does not step in for it.
        if (servoMode == ServoModel::Mode::Velocity)
            servo.Command(servoMode, profileVelocity);
        return;
    }
    if (!generatorCommands)
        return;
    // The generator's unit in each loop, as the offset's scale makes it:
    // twice the peak current, a count an update, 2^16 counts.
    const double output = generator.Output();
    const ServoModel::Plant& plant = servo.GetPlant();
    switch (servoMode) {
    case ServoModel::Mode::Current:
        servo.Command(servoMode, output * 2.0 * plant.peakAmps);
        break;
    case ServoModel::Mode::Velocity:
        // Counts an update times updates a second gives counts a second, the unit of the servo's
        // velocity command.
        servo.Command(servoMode, output * WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz));
        break;
    case ServoModel::Mode::Position:
        servo.Command(servoMode, output * moving_motor::kGeneratorPositionUnit);
        break;
    }
}

// The generator steps on even while a search or the engine commands the servo, so the forced angle
// keeps following it.
void MovingMotor::State::Update()
{
    const double output = generator.Update();
    const double sample = 1.0 / WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz);
    // engineHoming tells a search still to be started from one that has ended. The first pass
    // starts the search; later passes skip this block while it is active; the pass after its end
    // finds the flag set, starts nothing and reports back to the engine. A search that ends within
    // StartHoming is reported in the same update.
    if (engine.Homing() && !homing.Active()) {
        // The engine's Home step: the method runs, then the program goes on.
        if (!engineHoming)
            StartHoming();
        engineHoming = homing.Active();
        if (!engineHoming)
            engine.Homed(servo.PositionCommand());
    }
    engine.SetMeasured(servo.Position());
    if (homing.Active())
        StepHoming(sample);
    else if (engine.Running())
        servo.Command(ServoModel::Mode::Position, engine.Step(sample));
    else
        CommandServo();
    // The output is a part of a turn, so a change of 0.25 is 90 degrees. Adding changes, not
    // assigning the angle, lets forced run on over many turns.
    forced += moving_motor::Nearest((output - lastOutput) * 360.0);
    lastOutput = output;
    // The oscilloscope samples at the switching frequency: two switching
    // periods to a generator update.
    for (int period = 0; period < 2; ++period) {
        servo.Run(sample / 2.0);
        // One sample is kept in every skip + 1 switching periods: with skip 0 each period is
        // recorded, with skip 2 every third one.
        if (recording && ++sinceSample > skip) {
            sinceSample = 0;
            RecordSample();
        }
    }
}

// Builds the search from the wired switches and the settings Drive last read into homingHeld. The
// switch positions are in the board's frame, so the measured position is handed over with
// frameShift taken off.
void MovingMotor::State::StartHoming()
{
    const Options::Switches& w = options.switches;
    HomingSearch::Board board;
    board.homeSwitch = w.home != 0;
    // The home switch is a band centred on homeCounts: 1000 counts with a width of 200 gives 900
    // to 1100, the same band ShowSwitches tests.
    board.homeLow = w.homeCounts - w.homeWidth / 2.0;
    board.homeHigh = w.homeCounts + w.homeWidth / 2.0;
    board.positiveLimit = w.positiveLimit != 0;
    board.positiveAt = w.positiveCounts;
    board.negativeLimit = w.negativeLimit != 0;
    board.negativeAt = w.negativeCounts;
    // The encoder's index once a revolution, where the board's count is 0.
    board.indexPeriod = homingHeld.index ? servo.GetPlant().countsPerRevolution : 0.0;
    HomingSearch::Settings settings = homingHeld.settings;
    // A speed that is not above zero counts as not set. A fast speed of 5000 then gives a slow
    // speed of 500, so the fast one has to be settled first.
    if (!(settings.fastSpeed > 0.0))
        settings.fastSpeed = options.homingSpeed;
    if (!(settings.slowSpeed > 0.0))
        settings.slowSpeed = settings.fastSpeed / 10.0;
    // A position loop goes on from its command, not from the rotor, so a following error at the
    // start makes no jump in the command.
    const double from = servo.GetMode() == ServoModel::Mode::Position ? servo.PositionCommand() : servo.Position();
    homing.Start(settings, board, from, servo.Position() - frameShift);
    // A step of no time puts the servo in the position loop at once, without waiting for the next
    // update.
    StepHoming(0.0);
}

// Passes the search's next position to the servo and, once a reference is found, moves the drive's
// frame so that the reference reads homePosition.
void MovingMotor::State::StepHoming(double sample)
{
    const double command = homing.Step(sample, servo.Position() - frameShift);
    servo.Command(ServoModel::Mode::Position, command);
    if (const std::optional<double> reference = homing.TakeReference()) {
        // The reference is at the home position from now on.
        const double by = homingHeld.homePosition - (*reference + frameShift);
        // With frameShift 0, homePosition 0 and a reference at board count 5000, the shift is
        // -5000. Finding the same reference again gives 0 - (5000 - 5000), so nothing moves.
        // Servo, search and engine must all take the same shift, or their positions would belong
        // to different frames.
        frameShift += by;
        servo.Shift(by);
        homing.Shift(by);
        engine.Shift(by);
        ++homingsCompleted;
    }
}

// Moves simulated time on by one access: by the wall clock in real time, else by a fixed step.
// While held, neither time nor the rotor moves.
void MovingMotor::State::Advance()
{
    if (held)
        return;
    double step = std::max(options.secondsPerAccess, 0.0);
    if (options.realTime) {
        const auto now = std::chrono::steady_clock::now();
        // The upper bound keeps a long pause between accesses from turning into a huge run of
        // updates in one call.
        step = std::clamp(std::chrono::duration<double>(now - lastAdvance).count(), 0.0, moving_motor::kLongestStep);
        lastAdvance = now;
    }
    seconds += step;
    // The part of an update left over is carried to the next access. At 10.4 updates an access,
    // the first runs 10 and keeps 0.4, the second makes 10.8 and runs 10, the third makes 11.2 and
    // runs 11.
    pendingUpdates += step * WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz);
    const auto updates = static_cast<std::uint64_t>(std::floor(pendingUpdates));
    pendingUpdates -= static_cast<double>(updates);
    for (std::uint64_t i = 0; i < updates; ++i)
        Update();
    model.Step(forced, Holds());
    // A point is added only when the rotor angle has changed, so a standing rotor does not
    // lengthen the path.
    if (path.empty() || path.back().rotorDegrees != model.RotorAngle())
        moving_motor::Keep(path, RotorPoint{seconds, model.RotorAngle()});
}

// Takes a written generator block: a signal type word, then six 32-bit fields from byte 2 on. An
// image that is too short is ignored whole, and the old settings stay.
void MovingMotor::State::TakeGenerator(const std::vector<std::uint8_t>& image)
{
    if (image.size() < moving_motor::kGeneratorBytes)
        return;
    WaveformGenerator::Settings settings;
    settings.signalType = static_cast<std::int32_t>(moving_motor::Word(image, 0));
    settings.periodCount = moving_motor::Long(image, 2);
    settings.dutyCycleCompareCount = moving_motor::Long(image, 6);
    settings.amplitude = moving_motor::Long(image, 10) * moving_motor::kAmplitudeScale;
    // The offset is the one scaled field read as signed, so it can shift the waveform either way.
    settings.offset = static_cast<std::int32_t>(moving_motor::Long(image, 14)) * moving_motor::kOffsetScale;
    settings.lowerHalfSlope = moving_motor::Long(image, 18) * moving_motor::kSlopeScale;
    settings.upperHalfSlope = moving_motor::Long(image, 22) * moving_motor::kSlopeScale;
    generator.Apply(settings);
    // The angle jumps to where the new settings put it.
    const double output = generator.Angle();
    // The jump goes into forced here, and lastOutput moves with it, so the next Update adds only
    // its own step and does not count the jump twice.
    forced += moving_motor::Nearest((output - lastOutput) * 360.0);
    lastOutput = output;
    Record(Write::Kind::Generator, 0);
    // A write with zero amplitude counts as no ramp. The first ramp is counted once, while a
    // compare count above the period counts as a reversal at each such write.
    if (settings.amplitude != 0.0) {
        if (!rampSeen) {
            rampSeen = true;
            Count(Event::FirstRampWrite);
        }
        if (settings.dutyCycleCompareCount > settings.periodCount)
            Count(Event::Reversal);
    }
}

// Runs at each access, after TakeImages has set bridgeOn and sourceOn. It works from the images as
// they stand, not from the one written, so missing blocks fall back to defaults. Homing, jogging
// and a running engine return early, which keeps the normal command source from reaching the
// servo.
void MovingMotor::State::Drive(const moving_motor::Images& images)
{
    const auto image = [&images](std::uint16_t index) -> const std::vector<std::uint8_t>* {
        const auto found = images.find(index);
        return found != images.end() ? &found->second : nullptr;
    };
    // Drive_Control, then Drive_Control_1 (its bit 0 selects gain set 1).
    std::uint32_t control = moving_motor::kBridgeDisableBit;
    std::uint32_t control1 = 0;
    if (const auto* enable = image(DriveProfile::kAmplifierEnableIndex)) {
        control = moving_motor::Word(*enable, 0);
        control1 = moving_motor::Word(*enable, 2);
    }
    servo.SetGains(moving_motor::LoopGains(images, servo.GetGains(), (control1 & moving_motor::kGainSetOneBit) != 0));
    // The over-speed limit the drive holds (counts a loop sample, 16
    // fraction bits), unless the options set one.
    if (options.limits.overSpeed == 0.0) {
        if (const auto* limits = image(moving_motor::kVelocityLimitsIndex)) {
            ServoModel::Limits now = options.limits;
            // The limit becomes counts a second: a raw 65536 is one count a sample, which at a
            // loop rate of 5000 is 5000 counts a second.
            now.overSpeed = moving_motor::Long(*limits, 0) / moving_motor::kSixteenBits * servo.LoopRate();
            servo.SetLimits(now);
        }
    }
    std::uint32_t loops = 0;
    std::uint32_t source = 0;
    std::uint32_t modifier = 0;
    std::size_t configuration = 0;
    // Bit 0 is the configuration, bits 1 to 3 the loops, bits 8 to 12 the modifier. A word of
    // 0x0205 gives configuration 1, loops 2 (velocity) and modifier 2.
    if (const auto* request = image(moving_motor::kSelectionRequestIndex)) {
        const std::uint32_t word = moving_motor::Word(*request, 0);
        configuration = word & 1;
        loops = (word >> 1) & 7;
        modifier = (word >> 8) & 0x1F;
        source = moving_motor::Word(*request, 2) & 0xFF;
    }
    // What the request leaves to the configuration it selects.
    std::uint32_t commandInput = 0;
    // Inside this block control is the control loop image, not the Drive_Control word above. A
    // loops or modifier value of zero in the request means that the configuration's own value is
    // used.
    if (const auto* control = image(moving_motor::kControlLoopIndex)) {
        const std::uint32_t level = options.featureLevel;
        // The codes of the two configurations follow each other, so the configuration number is
        // added to the first code. A code without an offset at this feature level reads as 0.
        const auto code = [&](std::uint8_t first) {
            const auto at = ControlLoopCodeOffset(level, static_cast<std::uint8_t>(first + configuration));
            return at ? moving_motor::Word(*control, *at) : 0;
        };
        const std::uint32_t word = code(moving_motor::kConfigurationWordCode);
        if (loops == 0)
            loops = (word >> 1) & 7;
        if (modifier == 0)
            modifier = (word >> 8) & 0x1F;
        commandInput = code(moving_motor::kCommandInputCode);
    }
    servoMode =
        loops >= 3 ? ServoModel::Mode::Position : (loops == 2 ? ServoModel::Mode::Velocity : ServoModel::Mode::Current);
    generatorCommands = source == moving_motor::kGeneratorSource;
    profileCommands = source == moving_motor::kProfileSource;
    analogInput = -1;
    // An analog input commands only when the request names no source. analogInput and servoMode
    // must be set before AnalogCommand, which reads both.
    if (source == 0 && commandInput >= moving_motor::kFirstAnalogCommand &&
        commandInput < moving_motor::kFirstAnalogCommand + moving_motor::kAnalogInputs) {
        analogInput = static_cast<int>(commandInput - moving_motor::kFirstAnalogCommand);
        analogCommand = AnalogCommand(images, configuration, modifier);
    }
    std::uint32_t modeStatus = 0;
    if (const auto* status = image(moving_motor::kActiveModeStatusIndex))
        modeStatus = moving_motor::Word(*status, 4);
    const bool stopping = (control & (moving_motor::kQuickStopBit | moving_motor::kDynamicBrakeBit)) != 0;
    servo.SetQuickStop(stopping);
    // A tripped event turns the bridge off until the drive turns it on again.
    const bool on = bridgeOn && !sourceOn;
    // Acts only on a change of the request. After a trip the request is still on, so the servo's
    // bridge stays off until the request has gone off and come on again, which also resets the
    // events.
    if (on != bridgeRequested) {
        bridgeRequested = on;
        if (on) {
            servo.ResetEvents();
            // Entering the position loop from another loop starts at the rotor's position, so
            // switching the bridge on does not command a move to an old target.
            if (servo.GetMode() != servoMode && servoMode == ServoModel::Mode::Position)
                servo.Command(servoMode, servo.Position());
        }
        servo.SetBridge(on);
    }
    const bool procedure = modeStatus == moving_motor::kModeHoming || modeStatus == moving_motor::kModeJogging;
    homingHeld = HomingSearch::Read(images, servo.LoopRate(), options.featureLevel);
    // A homing runs while the drive homes or the engine's Home step waits.
    if (homing.Active() && !(modeStatus == moving_motor::kModeHoming || engine.Homing()))
        homing.Abort();
    if (modeStatus != moving_motor::kModeHoming)
        procedureHoming = false;
    if (!engine.Homing())
        engineHoming = false;
    // A tripped event, the bridge off, a quick stop, a jog or a homing
    // search ends the engine's motion.
    if (engine.Running() && (!servo.BridgeOn() || stopping || procedure))
        engine.Abort();
    if (procedure) {
        generatorCommands = false;
        profileCommands = false;
        analogInput = -1;
        inProcedure = true;
        if (modeStatus == moving_motor::kModeHoming) {
            // The homing method runs from here (Update) as long as the drive homes.
            servo.SetVelocityRamp(0.0);
            // One search for each stay in the homing mode. With the bridge off it waits; once
            // started, procedureHoming stays set until the mode is left, so a finished search does
            // not start again.
            if (!procedureHoming && servo.BridgeOn())
                StartHoming();
            procedureHoming = procedureHoming || servo.BridgeOn();
            return;
        }
        const double rate = servo.LoopRate();
        double speed = 0.0;
        double ramp = 0.0;
        if (const auto* jog = image(moving_motor::kJogIndex)) {
            // Four speeds after the ramps, or two before them.
            const bool four = jog->size() >= 24;
            // With four speeds they start at byte 8, so selection 2 is read at byte 16 and the
            // ramp at byte 0. With two, the speeds are at bytes 0 and 4 and the ramp at byte 8,
            // and one selection bit is used.
            const std::size_t selection = (control1 >> moving_motor::kJogSelectionShift) & (four ? 3 : 1);
            speed = moving_motor::Long(*jog, (four ? 8 : 0) + 4 * selection) / moving_motor::kSixteenBits * rate;
            // A ramp is counts a sample for each sample, so it takes the loop rate twice to become
            // counts a second squared.
            ramp = moving_motor::Long(*jog, four ? 0 : 8) / moving_motor::kSixteenBits * rate * rate;
        }
        servo.SetVelocityRamp(ramp);
        // With both jog bits set, plus wins; with neither, the jog commands zero speed.
        const double command = (control1 & moving_motor::kJogPlusBit)    ? speed
                               : (control1 & moving_motor::kJogMinusBit) ? -speed
                                                                         : 0.0;
        servo.Command(ServoModel::Mode::Velocity, command);
        return;
    }
    servo.SetVelocityRamp(profileCommands ? profileRamp : 0.0);
    if (engine.Running()) {
        // The engine commands the position loop, whatever the mode selected.
        inProcedure = false;
        return;
    }
    if (inProcedure) {
        // The jog or the search over: the loops take their own command again
        // from where the rotor is.
        inProcedure = false;
        servo.Command(servoMode, servoMode == ServoModel::Mode::Position ? servo.Position() : 0.0);
    }
    // The generator and an analog input switch the loop themselves through CommandServo. Without
    // them a newly selected loop needs a neutral start: the rotor's position, or zero.
    if (!generatorCommands && analogInput < 0 && servo.GetMode() != servoMode)
        servo.Command(servoMode, servoMode == ServoModel::Mode::Position ? servo.Position() : 0.0);
    // A source that stops commanding (the generator turned off, the
    // configuration's source "No Command") leaves the current and velocity
    // loops without a command; the position loop holds where it stands.
    const bool commanded = generatorCommands || analogInput >= 0 || profileCommands;
    if (!commanded && sourceCommanded && servoMode != ServoModel::Mode::Position)
        servo.Command(servoMode, 0.0);
    // Remembered so that the zeroing above happens once, on the pass where the source stops.
    sourceCommanded = commanded;
    CommandServo();
}

// Works out the command for the selected loop from the reading, the input's scale and offset, and
// the dead band. Without the readings or the configuration image the command is zero.
double MovingMotor::State::AnalogCommand(const moving_motor::Images& images, std::size_t configuration,
                                         std::uint32_t modifier) const
{
    const auto input = static_cast<std::size_t>(analogInput);
    const auto readings = images.find(moving_motor::kAnalogReadingsIndex);
    const auto setUp = images.find(moving_motor::kAnalogConfigurationIndex);
    if (readings == images.end() || setUp == images.end())
        return 0.0;
    const auto signedWord = [](const std::vector<std::uint8_t>& image, std::size_t at) {
        return static_cast<double>(static_cast<std::int16_t>(moving_motor::Word(image, at)));
    };
    // A drive of one set of inputs has no second configuration of them.
    std::size_t at = configuration * moving_motor::kAnalogConfigurationBytes + input * moving_motor::kAnalogInputBytes;
    if (at + moving_motor::kAnalogInputBytes > setUp->second.size())
        at = input * moving_motor::kAnalogInputBytes;
    const double reading = signedWord(readings->second, 2 * input) / moving_motor::kAnalogFullScale;
    const double offset = signedWord(setUp->second, at) / moving_motor::kAnalogFullScale;
    // The scale has 2 fraction bits in the position loop and 18 in the others, so a raw 262144 is
    // 1.0 for velocity and current but 65536 for position.
    const double scale = static_cast<std::int32_t>(moving_motor::Long(setUp->second, at + 2)) /
                         (servoMode == ServoModel::Mode::Position ? 4.0 : 262144.0);
    double part = reading * scale;
    const bool deadBand = modifier == 2 || modifier == 4 || modifier == 6 || modifier == 8;
    if (const auto band = images.find(moving_motor::kDeadBandIndex); deadBand && band != images.end()) {
        const std::size_t width = configuration * moving_motor::kDeadBandBytes + moving_motor::kDeadBandWidthOffset;
        const double raw =
            std::fabs(static_cast<double>(static_cast<std::int32_t>(moving_motor::Long(band->second, width))));
        const double w = servoMode == ServoModel::Mode::Position ? raw : raw / moving_motor::kSixteenBits;
        // The band is taken off the size and the sign is kept: with a band of 0.1, 0.5 gives 0.4,
        // -0.5 gives -0.4 and 0.05 gives 0. The output thus leaves zero without a step.
        part = std::copysign(std::max(std::fabs(part) - w, 0.0), part);
    }
    // The offset is added after the dead band, so the band does not swallow it.
    const double command = part + offset * scale;
    const ServoModel::Plant& plant = servo.GetPlant();
    // Up to here the command is a part of twice the peak current, counts a loop sample, or counts.
    // The first two are turned into amperes and counts a second.
    switch (servoMode) {
    case ServoModel::Mode::Current:
        return command * 2.0 * plant.peakAmps;
    case ServoModel::Mode::Velocity:
        return command * servo.LoopRate();
    case ServoModel::Mode::Position:
        break;
    }
    return command;
}

// Writes one reading into the drive's image. It returns false and changes nothing when the block
// is missing, the input number is too high or the image has no room for it.
bool MovingMotor::SetAnalogInput(DriveSimulator& drive, std::size_t input, double volts)
{
    std::optional<std::vector<std::uint8_t>> image = drive.GetBlockImage(moving_motor::kAnalogReadingsIndex);
    if (!image || input >= moving_motor::kAnalogInputs || 2 * input + 2 > image->size())
        return false;
    // Voltages beyond the 16-bit range stop at its ends; without the clamp a high voltage would
    // wrap to a negative reading.
    const long counts = std::clamp(
        std::lround(volts / moving_motor::kAnalogFullScaleVolts * moving_motor::kAnalogFullScale), -32768L, 32767L);
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(counts));
    (*image)[2 * input] = static_cast<std::uint8_t>(raw & 0xFF);
    (*image)[2 * input + 1] = static_cast<std::uint8_t>(raw >> 8);
    drive.SetBlockImage(moving_motor::kAnalogReadingsIndex, std::move(*image));
    return true;
}

}  // namespace drivesim

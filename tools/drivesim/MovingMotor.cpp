#include "tools/drivesim/MovingMotor.h"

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

namespace {
namespace moving_motor {

using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

constexpr std::uint16_t kActiveModeStatusIndex = 0xD3;
constexpr std::uint16_t kBridgeDisableBit = 0x0001;
constexpr std::uint16_t kQuickStopBit = 0x0040;
// Commanded dynamic braking (a disable option): the rotor is brought to rest.
constexpr std::uint16_t kDynamicBrakeBit = 0x0002;
// The loop blocks and the mode selection request; command source 1 is the
// waveform generator.
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
constexpr std::uint16_t kVelocityLoopIndex = 0x36;
constexpr std::uint16_t kPositionLoopIndex = 0x38;
constexpr std::uint16_t kVelocityLimitsIndex = 0x37;
constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
// Where each gain set's gains start in the velocity loop block (Kp, Ki, Kd,
// Aff) and in the position loop block (Kp, Ki, Kd, Vff, Aff); bit 0 of
// Drive_Control_1 selects gain set 1.
constexpr std::size_t kVelocitySetZeroOffset = 6;
constexpr std::size_t kVelocitySetOneOffset = 26;
constexpr std::size_t kPositionSetOneOffset = 26;
constexpr std::uint32_t kGainSetOneBit = 0x01;
constexpr std::uint32_t kGeneratorSource = 1;
// The internal commanded input: a CANopen master's profile command.
constexpr std::uint32_t kProfileSource = 2;
// The configurations' words and command inputs in the control-loop
// configuration; the command inputs that are analog inputs 0 to 3.
constexpr std::uint16_t kControlLoopIndex = 0xD0;
constexpr std::uint8_t kConfigurationWordCode = 0x47;
constexpr std::uint8_t kCommandInputCode = 0x4D;
constexpr std::uint32_t kFirstAnalogCommand = 20;
constexpr std::uint32_t kAnalogInputs = 4;
// The analog input readings, the analog input configuration (per
// configuration four inputs of a 16-bit offset and a 32-bit scale factor)
// and the dead band (per configuration a type, the width and a slope).
constexpr std::uint16_t kAnalogReadingsIndex = 0x1A;
constexpr std::uint16_t kAnalogConfigurationIndex = 0x44;
constexpr std::size_t kAnalogInputBytes = 6;
constexpr std::size_t kAnalogConfigurationBytes = kAnalogInputs * kAnalogInputBytes;
constexpr std::uint16_t kDeadBandIndex = 0x3D;
constexpr std::size_t kDeadBandBytes = 10;
constexpr std::size_t kDeadBandWidthOffset = 2;
// Full scale of a reading (counts), and its volts.
constexpr double kAnalogFullScale = 16384.0;
constexpr double kAnalogFullScaleVolts = 20.0;
// The active mode status's mode while homing and while jogging; the jog
// block, and the digital input states.
constexpr std::uint32_t kModeHoming = 1;
constexpr std::uint32_t kModeJogging = 2;
constexpr std::uint16_t kJogIndex = 0x3E;
// Drive_Control_1: jog plus, jog minus, and the jog speed's selection.
constexpr std::uint32_t kJogPlusBit = 0x08;
constexpr std::uint32_t kJogMinusBit = 0x10;
constexpr unsigned kJogSelectionShift = 5;
constexpr std::uint16_t kInputStatesIndex = 0x23;
constexpr double kSixteenBits = 65536.0;

// The generator block's fields and the drive's scales of them.
constexpr std::size_t kGeneratorBytes = 26;
constexpr double kAmplitudeScale = 1.0 / 262144.0;  // 2^-18
constexpr double kOffsetScale = 1.0 / 65536.0;      // 2^-16
constexpr double kSlopeScale = 1.0 / 1073741824.0;  // 2^-30
// Counts of a unit of the generator's output in the position loop.
constexpr double kGeneratorPositionUnit = 65536.0;

// The fourth commanded input: the fourth 32-bit value of the block.
constexpr std::size_t kInputFourOffset = 12;

// The scope set-up: trace mode, then at byte 2 the trigger selector, at 4
// the trigger threshold (32 bits), at 10 the samples after the trigger, at
// 14 the skip count, at 16 the buffer size in words, from 18 the eight
// channel selectors.
constexpr std::size_t kTriggerSelectorOffset = 2;
constexpr std::size_t kThresholdOffset = 4;
constexpr std::size_t kPostTriggerOffset = 10;
constexpr std::size_t kSkipOffset = 14;
constexpr std::size_t kBufferOffset = 16;
constexpr std::size_t kSelectorOffset = 18;
constexpr std::size_t kSelectors = 8;
constexpr std::uint32_t kStreamedTraceMode = 2;
// A capture that starts at once; the triggered captures: 4 + the slope (0
// up, 1 down) for an unsigned 16-bit trigger signal, 6 + it for a signed
// 16-bit one, 8 + it for an unsigned 32-bit one, 10 + it for a signed
// 32-bit one.
constexpr std::uint32_t kImmediateTraceMode = 3;
constexpr std::uint32_t kFirstTriggeredMode = 4;
constexpr std::uint32_t kLastTriggeredMode = 11;
constexpr std::size_t kLargestBuffer = 65535;

constexpr std::uint16_t kSignalAngle = 15;
constexpr std::uint16_t kSignalHall = 40;
constexpr std::uint16_t kSignalEncoder = 47;
constexpr std::uint16_t kSignalCapture = 43;
// The loops' signals (32 bits but the two single-word currents): velocity
// feedback, measured, demand and error in counts a loop sample with 16
// fraction bits, positions in counts, currents of twice the peak current
// (the target with 16 fraction bits, the single words with 14).
constexpr std::uint16_t kSignalCurrentTarget = 1;
constexpr std::uint16_t kSignalCurrentDemand = 3;
constexpr std::uint16_t kSignalCurrentMeasured = 4;
constexpr std::uint16_t kSignalVelocityFeedback = 16;
constexpr std::uint16_t kSignalVelocityMeasured = 18;
constexpr std::uint16_t kSignalVelocityTarget = 20;
constexpr std::uint16_t kSignalVelocityDemand = 22;
constexpr std::uint16_t kSignalVelocityError = 24;
constexpr std::uint16_t kSignalPositionMeasured = 26;
constexpr std::uint16_t kSignalPositionTarget = 28;
constexpr std::uint16_t kSignalPositionDemand = 30;
constexpr std::uint16_t kSignalPositionError = 32;
// The velocity readings: feedback, measured, target, demand and error.
constexpr std::uint16_t kVelocityStatusIndex = 0x11;
// The current loop's readings: the quadrature current's target (32 bits,
// 16 fraction bits), demand, measured and error (16 bits, 14 fraction
// bits), each of twice the peak current; the direct axis follows.
constexpr std::uint16_t kCurrentStatusIndex = 0x10;

// The feedback sensor values: the fourth (the encoder as the wiring check
// reads it) is the second field, a 32-bit count. The interpolation
// exponent is the eighth field of the motor feedback block.
constexpr std::uint16_t kFeedbackSensorIndex = 0x0E;
constexpr std::size_t kFeedbackValueOffset = 4;
constexpr std::uint16_t kMotorFeedbackIndex = 0x32;
constexpr std::size_t kInterpolationOffset = 20;

// The motion engine's command block (the code, then its argument) and its
// dynamic program block; the codes it moves on.
constexpr std::uint16_t kEngineCommandIndex = 0xC9;
constexpr std::uint16_t kDynamicProgramIndex = 0xCA;
constexpr std::uint32_t kEngineRun = 1;
constexpr std::uint32_t kEngineHalt = 2;
constexpr std::uint32_t kEngineStop = 3;
constexpr std::uint32_t kEngineDynamic = 4;
constexpr std::uint32_t kEngineLoad = 6;

// The events the loops show.
constexpr int kEventZeroVelocity = 16;
constexpr int kEventAtCommand = 17;
constexpr int kEventFollowingError = 23;
constexpr int kEventOverSpeed = 55;
// The zero-speed and at-speed windows in the velocity limits; the
// in-position window in the position limits.
constexpr std::size_t kZeroSpeedOffset = 4;
constexpr std::size_t kAtSpeedOffset = 8;
constexpr std::uint16_t kPositionLimitsIndex = 0x39;
constexpr std::size_t kInPositionOffset = 20;
// The position values: measured, target, demand, error.
constexpr std::uint16_t kPositionValuesIndex = 0x12;

// The longest drive time one access runs in real time (seconds).
constexpr double kLongestStep = 0.25;

// The newest entries of the drive's records kept.
constexpr std::size_t kRecordCapacity = 1 << 20;

using image_bytes::Long;
using image_bytes::Word;

// Wraps degrees into [-180, 180).
double Nearest(double degrees)
{
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
}

void PutLong(std::vector<std::uint8_t>& image, std::size_t at, double value)
{
    if (at + 4 > image.size())
        return;
    const auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX))));
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

void PutShort(std::vector<std::uint8_t>& image, std::size_t at, double value)
{
    if (at + 2 > image.size())
        return;
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT16_MIN), static_cast<long long>(INT16_MAX))));
    image[at] = static_cast<std::uint8_t>(raw);
    image[at + 1] = static_cast<std::uint8_t>(raw >> 8);
}

std::int32_t SignedLong(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return static_cast<std::int32_t>(Long(image, at));
}

// The gains of the gain set the drive runs, read with the drive's scales of
// them (the current loop's 2^-9; the velocity loop's Kp, Kd and Aff 2^-16,
// Ki 2^-32; the position loop's Kp 2^-32, Ki 2^-41, Kd, Vff and Aff 2^-28).
// A block without gain set 1 (below level 29) has gain set 0 alone.
ServoModel::Gains LoopGains(const Images& images, ServoModel::Gains gains, bool setOne)
{
    const auto image = [&images](std::uint16_t index) -> const std::vector<std::uint8_t>* {
        const auto found = images.find(index);
        return found != images.end() ? &found->second : nullptr;
    };
    if (const auto* current = image(kCurrentLoopIndex)) {
        gains.currentProportional = Word(*current, 0) / 512.0;
        gains.currentIntegral = Word(*current, 2) / 512.0;
    }
    if (const auto* velocity = image(kVelocityLoopIndex)) {
        const std::size_t at =
            setOne && velocity->size() >= kVelocitySetOneOffset + 16 ? kVelocitySetOneOffset : kVelocitySetZeroOffset;
        gains.velocityProportional = SignedLong(*velocity, at) / 65536.0;
        gains.velocityIntegral = Long(*velocity, at + 4) / 4294967296.0;
        gains.velocityDerivative = SignedLong(*velocity, at + 8) / 65536.0;
        gains.velocityAccelerationFeedForward = SignedLong(*velocity, at + 12) / 65536.0;
    }
    if (const auto* position = image(kPositionLoopIndex)) {
        const std::size_t at = setOne && position->size() >= kPositionSetOneOffset + 20 ? kPositionSetOneOffset : 0;
        gains.positionProportional = Long(*position, at) / 4294967296.0;
        gains.positionIntegral = Long(*position, at + 4) / 2199023255552.0;
        gains.positionDerivative = SignedLong(*position, at + 8) / 268435456.0;
        gains.positionVelocityFeedForward = SignedLong(*position, at + 12) / 268435456.0;
        gains.positionAccelerationFeedForward = SignedLong(*position, at + 16) / 268435456.0;
    }
    return gains;
}

template <class T>
void Keep(std::vector<T>& record, T entry)
{
    if (record.size() >= kRecordCapacity)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kRecordCapacity / 2));
    record.push_back(std::move(entry));
}

}  // namespace moving_motor
}  // namespace

struct MovingMotor::State {
    explicit State(const Options& given) : options(given), model(given.motor), servo(Plant(given), {})
    {
        servo.SetLimits(given.limits);
        model.Step(options.restDegrees, true);
        path.push_back({0.0, model.RotorAngle()});
    }

    // Drive time runs on by one access (lock held).
    void Advance();
    void Update();
    void RecordSample();
    std::uint16_t SignalWord(std::uint16_t signal, const MotorModel::Sample& s) const;
    // The trigger signal's value as the trace mode reads it.
    std::int64_t TriggerValue(const MotorModel::Sample& s) const;
    void Capture(const std::vector<std::uint16_t>& row, const MotorModel::Sample& s);
    void TakeImages(std::uint16_t index, bool write, moving_motor::Images& images);
    void ShowEncoder(moving_motor::Images& images);
    void ShowPosition(moving_motor::Images& images);
    void ShowSwitches(moving_motor::Images& images);
    void ShowVelocity(moving_motor::Images& images) const;
    void ShowCurrents(moving_motor::Images& images) const;
    std::uint16_t ServoWord(std::uint16_t signal) const;
    void TakeGenerator(const std::vector<std::uint8_t>& image);
    bool Arm(const std::vector<std::uint8_t>& setUp);
    void Count(Event event);
    void Record(Write::Kind kind, std::int32_t value);
    bool Holds() const { return sourceOn && bridgeOn && command != 0; }

    mutable std::mutex lock;
    mutable std::condition_variable heldChanged;
    static ServoModel::Plant Plant(const Options& given)
    {
        ServoModel::Plant plant = given.plant;
        plant.switchingHertz = given.switchingKilohertz * 1000.0;
        return plant;
    }
    void Drive(const moving_motor::Images& images);
    double AnalogCommand(const moving_motor::Images& images, std::size_t configuration, std::uint32_t modifier) const;
    void CommandServo();
    void TakeEngineCommand(moving_motor::Images& images);
    void ShowStatus(moving_motor::Images& images);
    void ShowPositionValues(moving_motor::Images& images) const;
    // The homing method, by the drive's homing settings (`held`, read at
    // each access), for the drive's homing mode or the engine's Home step.
    void StartHoming();
    void StepHoming(double sample);
    HomingSearch homing;
    HomingSearch::Held homingHeld;
    bool procedureHoming = false;
    bool engineHoming = false;
    std::uint64_t homingsCompleted = 0;
    // The board's positions are the servo's less this (the drive homed).
    double frameShift = 0.0;

    // The motion engine's moves, and the area its last load named.
    EngineMotion engine;
    int loadedArea = -1;
    std::function<std::vector<std::uint8_t>()> programSource;
    // The status events as last shown, by event.
    std::map<int, bool> shownEvents;

    Options options;
    MotorModel model;
    ServoModel servo;
    ServoModel::Mode servoMode = ServoModel::Mode::Current;
    bool generatorCommands = false;
    // The generator or an analog input commanded the loop at the last look.
    bool sourceCommanded = false;
    // The profile velocity and its ramp (counts a second, and a second
    // squared) a CANopen master commands while the source is kProfileSource.
    bool profileCommands = false;
    double profileVelocity = 0.0;
    double profileRamp = 0.0;
    // The analog input the configuration commands from (none: -1), and its
    // command in the mode's unit.
    int analogInput = -1;
    double analogCommand = 0.0;
    bool bridgeRequested = false;
    bool inProcedure = false;
    // The switches' inputs as the rotor's position last set them.
    std::uint16_t inputs = 0;
    std::chrono::steady_clock::time_point lastAdvance = std::chrono::steady_clock::now();
    WaveformGenerator generator;
    double seconds = 0.0;
    double pendingUpdates = 0.0;
    // The forced angle, unwrapped, and the generator's output it last took.
    double forced = 0.0;
    double lastOutput = 0.0;
    bool wasHolding = false;
    bool sourceOn = false;
    bool bridgeOn = false;
    std::int32_t command = 0;

    // The oscilloscope: a streamed trace (mode 2) records without end; a
    // captured one keeps the rows before its trigger in `words` (at most
    // `preRows`), then `postRows` rows from the trigger on, and is then
    // complete. A capture that starts at once has its trigger at its first
    // row.
    bool recording = false;
    bool streamed = false;
    bool triggerAtOnce = false;
    bool triggered = false;
    bool complete = false;
    bool risingTrigger = true;
    bool wideTrigger = false;
    bool signedTrigger = false;
    std::uint16_t triggerSelector = 0;
    std::int64_t threshold = 0;
    std::optional<std::int64_t> lastTrigger;
    std::size_t preRows = 0;
    std::size_t postRows = 0;
    std::size_t postLeft = 0;
    std::uint32_t skip = 0;
    std::uint32_t sinceSample = 0;
    std::size_t bufferWords = moving_motor::kLargestBuffer;
    std::vector<std::uint16_t> selectors;
    std::deque<std::uint16_t> words;
    std::size_t samples = 0;
    std::size_t lost = 0;

    std::vector<Write> writes;
    std::vector<RotorPoint> path;

    // Events.
    std::map<Event, std::size_t> counts;
    std::optional<std::pair<Event, std::size_t>> holdAt;
    bool held = false;
    bool rampSeen = false;
};

void MovingMotor::State::Count(Event event)
{
    const std::size_t n = ++counts[event];
    if (holdAt && holdAt->first == event && holdAt->second == n) {
        held = true;
        holdAt.reset();
        heldChanged.notify_all();
    }
}

void MovingMotor::State::Record(Write::Kind kind, std::int32_t value)
{
    Write write;
    write.kind = kind;
    write.driveSeconds = seconds;
    write.rotorDegrees = model.RotorAngle();
    write.value = value;
    write.generator = generator.Current();
    moving_motor::Keep(writes, std::move(write));
}

void MovingMotor::State::CommandServo()
{
    if (analogInput >= 0) {
        servo.Command(servoMode, analogCommand);
        return;
    }
    if (profileCommands) {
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
        servo.Command(servoMode, output * WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz));
        break;
    case ServoModel::Mode::Position:
        servo.Command(servoMode, output * moving_motor::kGeneratorPositionUnit);
        break;
    }
}

void MovingMotor::State::Update()
{
    const double output = generator.Update();
    const double sample = 1.0 / WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz);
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
    forced += moving_motor::Nearest((output - lastOutput) * 360.0);
    lastOutput = output;
    // The oscilloscope samples at the switching frequency: two switching
    // periods to a generator update.
    for (int period = 0; period < 2; ++period) {
        servo.Run(sample / 2.0);
        if (recording && ++sinceSample > skip) {
            sinceSample = 0;
            RecordSample();
        }
    }
}

void MovingMotor::State::StartHoming()
{
    const Options::Switches& w = options.switches;
    HomingSearch::Board board;
    board.homeSwitch = w.home != 0;
    board.homeLow = w.homeCounts - w.homeWidth / 2.0;
    board.homeHigh = w.homeCounts + w.homeWidth / 2.0;
    board.positiveLimit = w.positiveLimit != 0;
    board.positiveAt = w.positiveCounts;
    board.negativeLimit = w.negativeLimit != 0;
    board.negativeAt = w.negativeCounts;
    // The encoder's index once a revolution, where the board's count is 0.
    board.indexPeriod = homingHeld.index ? servo.GetPlant().countsPerRevolution : 0.0;
    HomingSearch::Settings settings = homingHeld.settings;
    if (!(settings.fastSpeed > 0.0))
        settings.fastSpeed = options.homingSpeed;
    if (!(settings.slowSpeed > 0.0))
        settings.slowSpeed = settings.fastSpeed / 10.0;
    const double from = servo.GetMode() == ServoModel::Mode::Position ? servo.PositionCommand() : servo.Position();
    homing.Start(settings, board, from, servo.Position() - frameShift);
    StepHoming(0.0);
}

void MovingMotor::State::StepHoming(double sample)
{
    const double command = homing.Step(sample, servo.Position() - frameShift);
    servo.Command(ServoModel::Mode::Position, command);
    if (const std::optional<double> reference = homing.TakeReference()) {
        // The reference is at the home position from now on.
        const double by = homingHeld.homePosition - (*reference + frameShift);
        frameShift += by;
        servo.Shift(by);
        homing.Shift(by);
        engine.Shift(by);
        ++homingsCompleted;
    }
}

void MovingMotor::State::RecordSample()
{
    const MotorModel::Sample s = model.Step(forced, Holds());
    std::vector<std::uint16_t> row;
    for (const std::uint16_t signal : selectors)
        row.push_back(SignalWord(signal, s));
    ++samples;
    if (!streamed) {
        Capture(row, s);
        return;
    }
    if (words.size() + row.size() > bufferWords) {
        lost += row.size();
        return;
    }
    words.insert(words.end(), row.begin(), row.end());
}

void MovingMotor::State::Capture(const std::vector<std::uint16_t>& row, const MotorModel::Sample& s)
{
    if (complete || row.empty())
        return;
    if (!triggered) {
        // A trigger counts once the rows before it are all there.
        const std::int64_t value = TriggerValue(s);
        const bool full = words.size() >= preRows * row.size();
        const bool crossed = lastTrigger && (risingTrigger ? *lastTrigger < threshold && value >= threshold
                                                           : *lastTrigger > threshold && value <= threshold);
        lastTrigger = value;
        if (triggerAtOnce || (full && crossed)) {
            triggered = true;
            postLeft = postRows;
        } else {
            words.insert(words.end(), row.begin(), row.end());
            while (words.size() > preRows * row.size())
                words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(row.size()));
            return;
        }
    }
    if (postLeft != 0) {
        words.insert(words.end(), row.begin(), row.end());
        --postLeft;
    }
    complete = postLeft == 0;
}

std::uint16_t MovingMotor::State::SignalWord(std::uint16_t signal, const MotorModel::Sample& s) const
{
    const auto low = [](std::int32_t value) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)); };
    const auto high = [](std::int32_t value) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
    };
    switch (signal) {
    case moving_motor::kSignalAngle:
        return s.angle;
    case moving_motor::kSignalHall:
        return s.hall;
    case moving_motor::kSignalEncoder:
        return low(s.encoder);
    case moving_motor::kSignalEncoder + 1:
        return high(s.encoder);
    case moving_motor::kSignalCapture:
        return low(s.capture);
    case moving_motor::kSignalCapture + 1:
        return high(s.capture);
    default:
        return ServoWord(signal);
    }
}

std::int64_t MovingMotor::State::TriggerValue(const MotorModel::Sample& s) const
{
    const std::uint32_t lowWord = SignalWord(triggerSelector, s);
    if (!wideTrigger)
        return signedTrigger ? static_cast<std::int16_t>(lowWord) : static_cast<std::int64_t>(lowWord);
    const std::uint32_t value = lowWord | std::uint32_t{SignalWord(static_cast<std::uint16_t>(triggerSelector + 1), s)}
                                              << 16;
    return signedTrigger ? static_cast<std::int32_t>(value) : static_cast<std::int64_t>(value);
}

std::uint16_t MovingMotor::State::ServoWord(std::uint16_t signal) const
{
    // The 32-bit signals: the low word at the signal's selector, the high
    // word at the one after it.
    const double rate = servo.LoopRate();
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
    const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX))));
    return static_cast<std::uint16_t>(high ? whole >> 16 : whole & 0xFFFF);
}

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

void MovingMotor::State::Advance()
{
    if (held)
        return;
    double step = std::max(options.secondsPerAccess, 0.0);
    if (options.realTime) {
        const auto now = std::chrono::steady_clock::now();
        step = std::clamp(std::chrono::duration<double>(now - lastAdvance).count(), 0.0, moving_motor::kLongestStep);
        lastAdvance = now;
    }
    seconds += step;
    pendingUpdates += step * WaveformGenerator::UpdatesPerSecond(options.switchingKilohertz);
    const auto updates = static_cast<std::uint64_t>(std::floor(pendingUpdates));
    pendingUpdates -= static_cast<double>(updates);
    for (std::uint64_t i = 0; i < updates; ++i)
        Update();
    model.Step(forced, Holds());
    if (path.empty() || path.back().rotorDegrees != model.RotorAngle())
        moving_motor::Keep(path, RotorPoint{seconds, model.RotorAngle()});
}

void MovingMotor::State::TakeGenerator(const std::vector<std::uint8_t>& image)
{
    if (image.size() < moving_motor::kGeneratorBytes)
        return;
    WaveformGenerator::Settings settings;
    settings.signalType = static_cast<std::int32_t>(moving_motor::Word(image, 0));
    settings.periodCount = moving_motor::Long(image, 2);
    settings.dutyCycleCompareCount = moving_motor::Long(image, 6);
    settings.amplitude = moving_motor::Long(image, 10) * moving_motor::kAmplitudeScale;
    settings.offset = static_cast<std::int32_t>(moving_motor::Long(image, 14)) * moving_motor::kOffsetScale;
    settings.lowerHalfSlope = moving_motor::Long(image, 18) * moving_motor::kSlopeScale;
    settings.upperHalfSlope = moving_motor::Long(image, 22) * moving_motor::kSlopeScale;
    generator.Apply(settings);
    // The angle jumps to where the new settings put it.
    const double output = generator.Angle();
    forced += moving_motor::Nearest((output - lastOutput) * 360.0);
    lastOutput = output;
    Record(Write::Kind::Generator, 0);
    if (settings.amplitude != 0.0) {
        if (!rampSeen) {
            rampSeen = true;
            Count(Event::FirstRampWrite);
        }
        if (settings.dutyCycleCompareCount > settings.periodCount)
            Count(Event::Reversal);
    }
}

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
            now.overSpeed = moving_motor::Long(*limits, 0) / moving_motor::kSixteenBits * servo.LoopRate();
            servo.SetLimits(now);
        }
    }
    std::uint32_t loops = 0;
    std::uint32_t source = 0;
    std::uint32_t modifier = 0;
    std::size_t configuration = 0;
    if (const auto* request = image(moving_motor::kSelectionRequestIndex)) {
        const std::uint32_t word = moving_motor::Word(*request, 0);
        configuration = word & 1;
        loops = (word >> 1) & 7;
        modifier = (word >> 8) & 0x1F;
        source = moving_motor::Word(*request, 2) & 0xFF;
    }
    // What the request leaves to the configuration it selects.
    std::uint32_t commandInput = 0;
    if (const auto* control = image(moving_motor::kControlLoopIndex)) {
        const std::uint32_t level = options.featureLevel;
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
    if (on != bridgeRequested) {
        bridgeRequested = on;
        if (on) {
            servo.ResetEvents();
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
            const std::size_t selection = (control1 >> moving_motor::kJogSelectionShift) & (four ? 3 : 1);
            speed = moving_motor::Long(*jog, (four ? 8 : 0) + 4 * selection) / moving_motor::kSixteenBits * rate;
            ramp = moving_motor::Long(*jog, four ? 0 : 8) / moving_motor::kSixteenBits * rate * rate;
        }
        servo.SetVelocityRamp(ramp);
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
    if (!generatorCommands && analogInput < 0 && servo.GetMode() != servoMode)
        servo.Command(servoMode, servoMode == ServoModel::Mode::Position ? servo.Position() : 0.0);
    // A source that stops commanding (the generator turned off, the
    // configuration's source "No Command") leaves the current and velocity
    // loops without a command; the position loop holds where it stands.
    const bool commanded = generatorCommands || analogInput >= 0 || profileCommands;
    if (!commanded && sourceCommanded && servoMode != ServoModel::Mode::Position)
        servo.Command(servoMode, 0.0);
    sourceCommanded = commanded;
    CommandServo();
}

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
    const double scale = static_cast<std::int32_t>(moving_motor::Long(setUp->second, at + 2)) /
                         (servoMode == ServoModel::Mode::Position ? 4.0 : 262144.0);
    double part = reading * scale;
    const bool deadBand = modifier == 2 || modifier == 4 || modifier == 6 || modifier == 8;
    if (const auto band = images.find(moving_motor::kDeadBandIndex); deadBand && band != images.end()) {
        const std::size_t width = configuration * moving_motor::kDeadBandBytes + moving_motor::kDeadBandWidthOffset;
        const double raw =
            std::fabs(static_cast<double>(static_cast<std::int32_t>(moving_motor::Long(band->second, width))));
        const double w = servoMode == ServoModel::Mode::Position ? raw : raw / moving_motor::kSixteenBits;
        part = std::copysign(std::max(std::fabs(part) - w, 0.0), part);
    }
    const double command = part + offset * scale;
    const ServoModel::Plant& plant = servo.GetPlant();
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

bool MovingMotor::SetAnalogInput(DriveSimulator& drive, std::size_t input, double volts)
{
    std::optional<std::vector<std::uint8_t>> image = drive.GetBlockImage(moving_motor::kAnalogReadingsIndex);
    if (!image || input >= moving_motor::kAnalogInputs || 2 * input + 2 > image->size())
        return false;
    const long counts = std::clamp(
        std::lround(volts / moving_motor::kAnalogFullScaleVolts * moving_motor::kAnalogFullScale), -32768L, 32767L);
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(counts));
    (*image)[2 * input] = static_cast<std::uint8_t>(raw & 0xFF);
    (*image)[2 * input + 1] = static_cast<std::uint8_t>(raw >> 8);
    drive.SetBlockImage(moving_motor::kAnalogReadingsIndex, std::move(*image));
    return true;
}

void MovingMotor::State::ShowSwitches(moving_motor::Images& images)
{
    const Options::Switches& w = options.switches;
    const std::uint16_t wired = w.positiveLimit | w.negativeLimit | w.home;
    if (wired == 0)
        return;
    const double at = servo.Position() - frameShift;
    inputs = 0;
    if (at >= w.positiveCounts)
        inputs |= w.positiveLimit;
    if (at <= w.negativeCounts)
        inputs |= w.negativeLimit;
    if (std::fabs(at - w.homeCounts) <= w.homeWidth / 2.0)
        inputs |= w.home;
    servo.SetTorqueInhibit((inputs & w.positiveLimit) != 0, (inputs & w.negativeLimit) != 0);
    const auto states = images.find(moving_motor::kInputStatesIndex);
    if (states == images.end() || states->second.size() < 2)
        return;
    const auto word = static_cast<std::uint16_t>((moving_motor::Word(states->second, 0) & ~wired) | inputs);
    states->second[0] = static_cast<std::uint8_t>(word & 0xFF);
    states->second[1] = static_cast<std::uint8_t>(word >> 8);
}

void MovingMotor::State::TakeImages(std::uint16_t index, bool write, moving_motor::Images& images)
{
    Advance();
    // A drive without the active mode status (below level 48) has no such
    // selection: its current alone decides.
    const auto status = images.find(moving_motor::kActiveModeStatusIndex);
    sourceOn = status == images.end() || moving_motor::Word(status->second, 2) == kAutoCommutationSource;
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
    if (holding && !wasHolding)
        forced = model.RotorAngle() + moving_motor::Nearest(forced - model.RotorAngle());
    wasHolding = holding;
    model.Step(forced, holding);
    if (!write && index == moving_motor::kFeedbackSensorIndex)
        ShowEncoder(images);
}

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
    case moving_motor::kEngineHalt:
    case moving_motor::kEngineStop:
        engine.Halt();
        break;
    default:
        break;
    }
}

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
    const bool loops = !sourceOn;
    const bool on = loops && servo.BridgeOn();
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
    const double target = engine.Running() ? engine.Target() : servo.PositionCommand();
    moving_motor::PutLong(values->second, 0, servo.Position());
    moving_motor::PutLong(values->second, 4, target);
    moving_motor::PutLong(values->second, 8, servo.PositionCommand());
    moving_motor::PutLong(values->second, 12, servo.FollowingError());
}

void MovingMotor::State::ShowEncoder(moving_motor::Images& images)
{
    const auto sensors = images.find(moving_motor::kFeedbackSensorIndex);
    if (sensors == images.end() || sensors->second.size() < moving_motor::kFeedbackValueOffset + 4)
        return;
    std::uint32_t exponent = 0;
    if (const auto feedback = images.find(moving_motor::kMotorFeedbackIndex); feedback != images.end())
        exponent =
            std::min<std::uint32_t>(moving_motor::Word(feedback->second, moving_motor::kInterpolationOffset), 24);
    const std::int64_t count = model.CountAt(model.RotorAngle());
    const auto value =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(count * (std::int64_t{1} << exponent) / 64));
    for (std::size_t i = 0; i < 4; ++i)
        sensors->second[moving_motor::kFeedbackValueOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void MovingMotor::State::ShowPosition(moving_motor::Images& images)
{
    const auto sensors = images.find(moving_motor::kFeedbackSensorIndex);
    if (sensors == images.end() || sensors->second.size() < 4)
        return;
    const auto value = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(servo.Position())));
    for (std::size_t i = 0; i < 4; ++i)
        sensors->second[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool MovingMotor::State::Arm(const std::vector<std::uint8_t>& setUp)
{
    Advance();
    // Every streamed or captured trace records the motor: in the
    // auto-commutation configuration what the forced angle does, otherwise
    // the loops.
    const std::uint32_t mode = moving_motor::Word(setUp, 0);
    streamed = mode == moving_motor::kStreamedTraceMode;
    triggerAtOnce = mode == moving_motor::kImmediateTraceMode;
    const bool triggeredMode = mode >= moving_motor::kFirstTriggeredMode && mode <= moving_motor::kLastTriggeredMode;
    recording = streamed || triggerAtOnce || triggeredMode;
    skip = moving_motor::Word(setUp, moving_motor::kSkipOffset);
    const std::uint32_t buffer = moving_motor::Word(setUp, moving_motor::kBufferOffset);
    bufferWords = buffer == 0 ? moving_motor::kLargestBuffer : buffer;
    selectors.clear();
    for (std::size_t i = 0; i < moving_motor::kSelectors; ++i)
        if (const std::uint32_t signal = moving_motor::Word(setUp, moving_motor::kSelectorOffset + 2 * i); signal != 0)
            selectors.push_back(static_cast<std::uint16_t>(signal));
    const std::size_t rows = selectors.empty() ? 0 : bufferWords / selectors.size();
    postRows = std::min<std::size_t>(moving_motor::Word(setUp, moving_motor::kPostTriggerOffset), rows);
    preRows = triggerAtOnce ? 0 : rows - postRows;
    if (triggerAtOnce)
        postRows = rows;
    const std::uint32_t kind = triggeredMode ? mode - moving_motor::kFirstTriggeredMode : 0;
    risingTrigger = (kind & 1) == 0;
    signedTrigger = kind == 2 || kind == 3 || kind == 6 || kind == 7;
    wideTrigger = kind >= 4;
    triggerSelector = static_cast<std::uint16_t>(moving_motor::Word(setUp, moving_motor::kTriggerSelectorOffset));
    threshold = static_cast<std::int32_t>(moving_motor::Word(setUp, moving_motor::kThresholdOffset) |
                                          moving_motor::Word(setUp, moving_motor::kThresholdOffset + 2) << 16);
    triggered = false;
    complete = false;
    lastTrigger.reset();
    postLeft = 0;
    words.clear();
    sinceSample = 0;
    samples = 0;
    lost = 0;
    Record(Write::Kind::ScopeSetUp, static_cast<std::int32_t>(moving_motor::Word(setUp, 0)));
    return recording;
}

// The oscilloscope's view of the motor.
class MovingMotor::Source : public ScopeTraceRecorder::LiveSource {
public:
    explicit Source(std::shared_ptr<State> s) : s_(std::move(s)) {}
    bool Arm(const std::vector<std::uint8_t>& setUp) override
    {
        std::lock_guard guard(s_->lock);
        return s_->Arm(setUp);
    }
    void OnTraceRead() override
    {
        std::lock_guard guard(s_->lock);
        s_->Advance();
        s_->Count(Event::TraceRead);
    }
    std::uint32_t TraceState() override
    {
        std::lock_guard guard(s_->lock);
        return s_->streamed ? 2 : s_->complete ? 0 : 1;
    }
    std::size_t Readable() override
    {
        std::lock_guard guard(s_->lock);
        return s_->streamed || s_->complete ? s_->words.size() : 0;
    }
    std::uint16_t Take() override
    {
        std::lock_guard guard(s_->lock);
        if (s_->words.empty())
            return 0;
        const std::uint16_t word = s_->words.front();
        s_->words.pop_front();
        return word;
    }

private:
    std::shared_ptr<State> s_;
};

MovingMotor::MovingMotor(DriveSimulator& drive, ScopeTraceRecorder* scope, Options options)
    : drive_(drive),
      scope_(scope),
      s_(std::make_shared<State>(options))
{
    std::shared_ptr<State> s = s_;
    s_->servo.SetGains(GainsOf(drive));
    hookId_ = drive.AddAccessHook([s](std::uint16_t index, bool write, moving_motor::Images& images) {
        std::lock_guard guard(s->lock);
        s->TakeImages(index, write, images);
    });
    if (scope_ != nullptr)
        scope_->SetLiveSource(std::make_shared<Source>(s_));
}

MovingMotor::~MovingMotor()
{
    Release();
    if (scope_ != nullptr)
        scope_->SetLiveSource(nullptr);
    drive_.RemoveAccessHook(hookId_);
}

double MovingMotor::DriveSeconds() const
{
    std::lock_guard guard(s_->lock);
    return s_->seconds;
}

double MovingMotor::RotorDegrees() const
{
    std::lock_guard guard(s_->lock);
    return s_->model.RotorAngle();
}

bool MovingMotor::Holding() const
{
    std::lock_guard guard(s_->lock);
    return s_->Holds();
}

std::vector<MovingMotor::Write> MovingMotor::Writes() const
{
    std::lock_guard guard(s_->lock);
    return s_->writes;
}

std::vector<MovingMotor::RotorPoint> MovingMotor::RotorPath() const
{
    std::lock_guard guard(s_->lock);
    return s_->path;
}

std::size_t MovingMotor::SamplesRecorded() const
{
    std::lock_guard guard(s_->lock);
    return s_->samples;
}

std::size_t MovingMotor::WordsLost() const
{
    std::lock_guard guard(s_->lock);
    return s_->lost;
}

ServoModel MovingMotor::Servo() const
{
    std::lock_guard guard(s_->lock);
    return s_->servo;
}

ServoModel::Gains MovingMotor::GainsOf(const DriveSimulator& drive)
{
    moving_motor::Images images;
    for (const std::uint16_t index :
         {moving_motor::kCurrentLoopIndex, moving_motor::kVelocityLoopIndex, moving_motor::kPositionLoopIndex})
        if (auto image = drive.GetBlockImage(index))
            images[index] = std::move(*image);
    const auto enable = drive.GetBlockImage(DriveProfile::kAmplifierEnableIndex);
    const bool setOne = enable && (moving_motor::Word(*enable, 2) & moving_motor::kGainSetOneBit) != 0;
    return moving_motor::LoopGains(images, ServoModel::Gains{}, setOne);
}

void MovingMotor::SetStalled(bool stalled)
{
    std::lock_guard guard(s_->lock);
    s_->model.SetStalled(stalled);
}

void MovingMotor::SetProgramSource(std::function<std::vector<std::uint8_t>()> source)
{
    std::lock_guard guard(s_->lock);
    s_->programSource = std::move(source);
}

void MovingMotor::SetProfileVelocity(double countsPerSecond, double ramp)
{
    std::lock_guard guard(s_->lock);
    s_->profileVelocity = countsPerSecond;
    s_->profileRamp = std::max(ramp, 0.0);
}

bool MovingMotor::StartProfileMove(double target, bool relative, double velocity, double acceleration,
                                   double deceleration)
{
    std::lock_guard guard(s_->lock);
    State& s = *s_;
    if (!s.servo.BridgeOn() || !s.profileCommands || s.servoMode != ServoModel::Mode::Position)
        return false;
    EngineMotion::Move move;
    move.relative = relative;
    move.counts = target;
    move.velocity = std::fabs(velocity);
    move.acceleration = std::fabs(acceleration);
    move.deceleration = std::fabs(deceleration);
    const double from =
        s.servo.GetMode() == ServoModel::Mode::Position ? s.servo.PositionCommand() : s.servo.Position();
    return s.engine.StartMove(move, from, s.servo.LoopRate());
}

bool MovingMotor::EngineRunning() const
{
    std::lock_guard guard(s_->lock);
    return s_->engine.Running();
}

std::optional<std::pair<int, int>> MovingMotor::EngineStep() const
{
    std::lock_guard guard(s_->lock);
    return s_->engine.Executing();
}

bool MovingMotor::HomingUnderWay() const
{
    std::lock_guard guard(s_->lock);
    return s_->homing.Active();
}

std::uint64_t MovingMotor::HomingsCompleted() const
{
    std::lock_guard guard(s_->lock);
    return s_->homingsCompleted;
}

void MovingMotor::HoldAt(Event event, std::size_t nth)
{
    std::lock_guard guard(s_->lock);
    s_->holdAt = std::pair{event, s_->counts[event] + std::max<std::size_t>(nth, 1)};
}

bool MovingMotor::WaitHeld(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(s_->lock);
    return s_->heldChanged.wait_for(guard, timeout, [&] { return s_->held; });
}

void MovingMotor::Release()
{
    std::lock_guard guard(s_->lock);
    s_->held = false;
    s_->holdAt.reset();
}

}  // namespace drivesim

#pragma once

// What the moving motor's sources share, and no other source of the
// simulator includes: the drive's block layouts and scales the motor reads
// and shows (moving_motor), and the motor's state behind its lock
// (MovingMotor::State), whose parts live in MovingMotor.cpp (the records and
// the public calls), MovingMotorDrive.cpp (what the drive's blocks command
// and drive time), MovingMotorImages.cpp (the readings shown in the drive's
// images and the writes taken from them) and MovingMotorScope.cpp (the
// oscilloscope's trace).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tools/drivesim/EngineMotion.h"
#include "tools/drivesim/HomingSearch.h"
#include "tools/drivesim/ImageBytes.h"
#include "tools/drivesim/MovingMotor.h"

namespace drivesim {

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
inline double Nearest(double degrees)
{
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
}

inline void PutLong(std::vector<std::uint8_t>& image, std::size_t at, double value)
{
    if (at + 4 > image.size())
        return;
    const auto raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX))));
    for (std::size_t i = 0; i < 4; ++i)
        image[at + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

inline void PutShort(std::vector<std::uint8_t>& image, std::size_t at, double value)
{
    if (at + 2 > image.size())
        return;
    const auto raw = static_cast<std::uint16_t>(static_cast<std::int16_t>(
        std::clamp(std::llround(value), static_cast<long long>(INT16_MIN), static_cast<long long>(INT16_MAX))));
    image[at] = static_cast<std::uint8_t>(raw);
    image[at + 1] = static_cast<std::uint8_t>(raw >> 8);
}

inline std::int32_t SignedLong(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return static_cast<std::int32_t>(Long(image, at));
}

// The gains of the gain set the drive runs, read with the drive's scales of
// them (the current loop's 2^-9; the velocity loop's Kp, Kd and Aff 2^-16,
// Ki 2^-32; the position loop's Kp 2^-32, Ki 2^-41, Kd, Vff and Aff 2^-28).
// A block without gain set 1 (below level 29) has gain set 0 alone.
inline ServoModel::Gains LoopGains(const Images& images, ServoModel::Gains gains, bool setOne)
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
inline void Keep(std::vector<T>& record, T entry)
{
    if (record.size() >= kRecordCapacity)
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(kRecordCapacity / 2));
    record.push_back(std::move(entry));
}

}  // namespace moving_motor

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

}  // namespace drivesim

#include "tools/drivesim/MovingMotor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace drivesim {

namespace {
namespace moving_motor {

using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

constexpr std::uint16_t kActiveModeStatusIndex = 0xD3;
constexpr std::uint16_t kBridgeDisableBit = 0x0001;

// The generator block's fields and the drive's scales of them.
constexpr std::size_t kGeneratorBytes = 26;
constexpr double kAmplitudeScale = 1.0 / 262144.0;  // 2^-18
constexpr double kOffsetScale = 1.0 / 65536.0;      // 2^-16
constexpr double kSlopeScale = 1.0 / 1073741824.0;  // 2^-30

// The fourth commanded input: the fourth 32-bit value of the block.
constexpr std::size_t kInputFourOffset = 12;

// The scope set-up: trace mode, then at byte 14 the skip count, at 16 the
// buffer size in words, from 18 the eight channel selectors.
constexpr std::size_t kSkipOffset = 14;
constexpr std::size_t kBufferOffset = 16;
constexpr std::size_t kSelectorOffset = 18;
constexpr std::size_t kSelectors = 8;
constexpr std::uint32_t kStreamedTraceMode = 2;
constexpr std::size_t kLargestBuffer = 65535;

constexpr std::uint16_t kSignalAngle = 15;
constexpr std::uint16_t kSignalHall = 40;
constexpr std::uint16_t kSignalEncoder = 47;
constexpr std::uint16_t kSignalCapture = 43;

// The feedback sensor values: the fourth (the encoder as the wiring check
// reads it) is the second field, a 32-bit count. The interpolation
// exponent is the eighth field of the motor feedback block.
constexpr std::uint16_t kFeedbackSensorIndex = 0x0E;
constexpr std::size_t kFeedbackValueOffset = 4;
constexpr std::uint16_t kMotorFeedbackIndex = 0x32;
constexpr std::size_t kInterpolationOffset = 20;

// The newest entries of the drive's records kept.
constexpr std::size_t kRecordCapacity = 1 << 20;

std::uint32_t Word(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return at + 1 < image.size() ? static_cast<std::uint32_t>(image[at] | image[at + 1] << 8) : 0;
}

std::uint32_t Long(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return Word(image, at) | Word(image, at + 2) << 16;
}

// Wraps degrees into [-180, 180).
double Nearest(double degrees)
{
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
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
    explicit State(const Options& given) : options(given), model(given.motor)
    {
        model.Step(options.restDegrees, true);
        path.push_back({0.0, model.RotorAngle()});
    }

    // Drive time runs on by one access (lock held).
    void Advance();
    void Update();
    void RecordSample();
    void TakeImages(std::uint16_t index, bool write, moving_motor::Images& images);
    void ShowEncoder(moving_motor::Images& images);
    void TakeGenerator(const std::vector<std::uint8_t>& image);
    bool Arm(const std::vector<std::uint8_t>& setUp);
    void Count(Event event);
    void Record(Write::Kind kind, std::int32_t value);
    bool Holds() const { return sourceOn && bridgeOn && command != 0; }

    mutable std::mutex lock;
    mutable std::condition_variable heldChanged;
    Options options;
    MotorModel model;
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

    // The oscilloscope.
    bool recording = false;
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

void MovingMotor::State::Update()
{
    const double output = generator.Update();
    forced += moving_motor::Nearest((output - lastOutput) * 360.0);
    lastOutput = output;
    if (recording && ++sinceSample > skip) {
        sinceSample = 0;
        RecordSample();
    }
}

void MovingMotor::State::RecordSample()
{
    const MotorModel::Sample s = model.Step(forced, Holds());
    std::vector<std::uint16_t> row;
    const auto low = [](std::int32_t value) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)); };
    const auto high = [](std::int32_t value) {
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
    };
    for (const std::uint16_t signal : selectors) {
        switch (signal) {
        case moving_motor::kSignalAngle:
            row.push_back(s.angle);
            break;
        case moving_motor::kSignalHall:
            row.push_back(s.hall);
            break;
        case moving_motor::kSignalEncoder:
            row.push_back(low(s.encoder));
            break;
        case moving_motor::kSignalEncoder + 1:
            row.push_back(high(s.encoder));
            break;
        case moving_motor::kSignalCapture:
            row.push_back(low(s.capture));
            break;
        case moving_motor::kSignalCapture + 1:
            row.push_back(high(s.capture));
            break;
        default:
            row.push_back(0);
            break;
        }
    }
    ++samples;
    if (words.size() + row.size() > bufferWords) {
        lost += row.size();
        return;
    }
    words.insert(words.end(), row.begin(), row.end());
}

void MovingMotor::State::Advance()
{
    if (held)
        return;
    const double step = std::max(options.secondsPerAccess, 0.0);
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
    // The output jumps to where the new settings put it.
    const double output = generator.Output();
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
    // A rotor that comes to be held is pulled to the forced angle nearest it.
    const bool holding = Holds();
    if (holding && !wasHolding)
        forced = model.RotorAngle() + moving_motor::Nearest(forced - model.RotorAngle());
    wasHolding = holding;
    model.Step(forced, holding);
    if (!write && index == moving_motor::kFeedbackSensorIndex)
        ShowEncoder(images);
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

bool MovingMotor::State::Arm(const std::vector<std::uint8_t>& setUp)
{
    Advance();
    // Only an auto-commutation capture records the motor: any other
    // streamed trace stays the oscilloscope's own, so the motor can be on in
    // every simulated drive.
    recording = moving_motor::Word(setUp, 0) == moving_motor::kStreamedTraceMode && sourceOn;
    skip = moving_motor::Word(setUp, moving_motor::kSkipOffset);
    const std::uint32_t buffer = moving_motor::Word(setUp, moving_motor::kBufferOffset);
    bufferWords = buffer == 0 ? moving_motor::kLargestBuffer : buffer;
    selectors.clear();
    for (std::size_t i = 0; i < moving_motor::kSelectors; ++i)
        if (const std::uint32_t signal = moving_motor::Word(setUp, moving_motor::kSelectorOffset + 2 * i); signal != 0)
            selectors.push_back(static_cast<std::uint16_t>(signal));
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
    std::size_t Readable() override
    {
        std::lock_guard guard(s_->lock);
        return s_->words.size();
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

void MovingMotor::SetStalled(bool stalled)
{
    std::lock_guard guard(s_->lock);
    s_->model.SetStalled(stalled);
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

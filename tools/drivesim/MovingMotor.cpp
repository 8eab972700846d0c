/*
 * Puts a lock-guarded front on the motor's State, which this object shares with the drive's access
 * hook and the scope's live source. Block accesses reach State through the hook, trace reads and
 * arming through Source, and the public members read or change it under the same lock. Holds are
 * set by HoldAt, taken up in Count when the event occurs, awaited in WaitHeld and ended by
 * Release.
 */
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
#include "tools/drivesim/MovingMotorState.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

// Compares for equality with the total HoldAt worked out, then drops the request, so one request
// holds the drive once. It takes no lock itself; the caller holds it, as OnTraceRead does.
void MovingMotor::State::Count(Event event)
{
    const std::size_t n = ++counts[event];
    if (holdAt && holdAt->first == event && holdAt->second == n) {
        held = true;
        holdAt.reset();
        heldChanged.notify_all();
    }
}

// Takes drive time, rotor angle and generator settings at the moment of the call, so a caller that
// has yet to apply a change records the state before it.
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

// Shares ownership of the State instead of pointing at the MovingMotor, so a recorder still
// holding this source does not reach into a destroyed object.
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
        // Time advances before the read is counted, so a hold at the n-th read takes effect after
        // that read's own step.
        s_->Advance();
        s_->Count(Event::TraceRead);
    }
    std::uint32_t TraceState() override
    {
        std::lock_guard guard(s_->lock);
        // Streaming takes precedence over completion: 2 while streamed, else 0 once complete and 1
        // until then.
        return s_->streamed ? 2 : s_->complete ? 0 : 1;
    }
    std::size_t Readable() override
    {
        std::lock_guard guard(s_->lock);
        // Words already queued stay hidden until the recording is complete, unless it is streamed,
        // where they can be read as they arrive.
        return s_->streamed || s_->complete ? s_->words.size() : 0;
    }
    // Removes the word it returns. An empty queue gives 0, which a recorded word can also be, so
    // the caller has to go by Readable.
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
    // The gains are in place before the hook is added, so the first access already finds the servo
    // with what the drive holds.
    s_->servo.SetGains(GainsOf(drive));
    // The hook captures the shared State by value and not this object, so the State lives as long
    // as the hook does.
    hookId_ = drive.AddAccessHook([s](std::uint16_t index, bool write, moving_motor::Images& images) {
        std::lock_guard guard(s->lock);
        s->TakeImages(index, write, images);
    });
    if (scope_ != nullptr)
        scope_->SetLiveSource(std::make_shared<Source>(s_));
}

MovingMotor::~MovingMotor()
{
    // The hold is lifted first, so whoever still shares the State is not left with a held drive;
    // then the scope and the drive let go of it.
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

// Returns a copy made under the lock, so the caller can go through it while the drive keeps adding
// writes.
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

// A loop block the drive does not have is left out of the map, and default gains are what
// LoopGains starts from. Without the amplifier enable block, setOne is false. No State is touched,
// so the constructor can call this before anything is hooked up.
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
    // A negative ramp is taken as 0, which means the velocity is reached at once; the velocity
    // itself keeps its sign as the direction.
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
    // Speeds and accelerations go in as magnitudes; the sign of the target alone carries
    // direction.
    move.relative = relative;
    move.counts = target;
    move.velocity = std::fabs(velocity);
    move.acceleration = std::fabs(acceleration);
    move.deceleration = std::fabs(deceleration);
    // With the position loop running, the move starts from its command, so the following error
    // causes no jump: with the command at 1000 and the rotor at 990 it starts from 1000. In
    // another mode it starts from the rotor's position.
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
    // The target is a total: after 3 trace reads, an nth of 2 holds at the fifth. An nth of 0
    // counts as 1, and a new request replaces one still pending.
    s_->holdAt = std::pair{event, s_->counts[event] + std::max<std::size_t>(nth, 1)};
}

bool MovingMotor::WaitHeld(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(s_->lock);
    // Waiting gives up the lock, so the drive can go on to the event. The condition is tested
    // first, so a drive already held returns true at once.
    return s_->heldChanged.wait_for(guard, timeout, [&] { return s_->held; });
}

// Also drops a hold that has not been reached yet, so HoldAt for the next moment has to come after
// this call.
void MovingMotor::Release()
{
    std::lock_guard guard(s_->lock);
    s_->held = false;
    s_->holdAt.reset();
}

}  // namespace drivesim

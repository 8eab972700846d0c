/*
 * Simulates a servo motor with its control loops in fixed steps of one switching period. Run turns
 * elapsed time into whole periods and calls Switch for each; every second one first runs Loops,
 * where the position loop feeds the velocity loop and that sets the current command. Switch then
 * follows the chain from current error to duty, voltage, current, torque, speed and position,
 * which the next Loops call reads back. Inside the loops speeds are counts per loop sample,
 * outside them counts per second. A trip turns the bridge off, and it stays off until SetBridge
 * turns it on again.
 */
#include "tools/drivesim/ServoModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drivesim {

namespace {
namespace servo_model {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Below this speed (rad/s) a rotor whose torque does not overcome the
// Coulomb friction stands still.
constexpr double kStandstill = 1e-3;

// The limit must not be negative, because std::clamp needs its lower bound at or below the upper
// one.
double Clamp(double value, double limit)
{
    return std::clamp(value, -limit, limit);
}

}  // namespace servo_model
}  // namespace

ServoModel::ServoModel(Plant plant, Gains gains) : plant_(plant), gains_(gains) {}

void ServoModel::Command(Mode mode, double value)
{
    // Entering position mode starts the loop's history at the rotor, so no integral or old error
    // carries over. A repeated position command skips this and keeps the integral.
    if (mode != mode_ && mode == Mode::Position) {
        positionCommand_ = lastPositionCommand_ = position_;
        positionSum_ = 0.0;
        lastPositionError_ = lastCommandStep_ = 0.0;
    }
    mode_ = mode;
    command_ = value;
    if (mode == Mode::Position)
        positionCommand_ = value;
}

void ServoModel::SetBridge(bool on)
{
    // Only the change from off to on clears the loops; a repeated call must not wipe the
    // integrators of a running motor.
    if (on && !bridge_) {
        currentSum_ = velocitySum_ = positionSum_ = 0.0;
        lastPosition_ = position_;
        lastPositionError_ = lastCommandStep_ = lastVelocityError_ = 0.0;
        // The ramp starts from the actual speed, so a coasting rotor is caught without a jump to
        // zero.
        rampedVelocity_ = Velocity();
        // Set to the present command so that the acceleration feed-forward does not take switching
        // on for a sudden change of speed.
        lastCommandedPerSample_ = (mode_ == Mode::Velocity ? command_ : Velocity()) / LoopRate();
        // In position mode the target survives, and the rotor moves to it once the bridge is on.
        if (mode_ != Mode::Position)
            positionCommand_ = position_;
        lastPositionCommand_ = positionCommand_;
    }
    bridge_ = on;
}

void ServoModel::SetQuickStop(bool on)
{
    // The speed is latched on the first call only; repeating it does not restart the stop.
    if (on && !quickStop_)
        stopVelocity_ = Velocity();
    quickStop_ = on;
}

void ServoModel::ResetEvents()
{
    overSpeedTripped_ = followingTripped_ = false;
    // Moving the command to the rotor removes the following error, which could otherwise trip
    // again at once. The bridge is left as it is.
    positionCommand_ = lastPositionCommand_ = position_;
    positionSum_ = 0.0;
    lastPositionError_ = lastCommandStep_ = 0.0;
}

// Moves the origin and not the rotor: every stored position shifts alike, so distance moved,
// following error and command step stay the same. The general command is a position only in
// position mode.
void ServoModel::Shift(double by)
{
    position_ += by;
    lastPosition_ += by;
    positionCommand_ += by;
    lastPositionCommand_ += by;
    if (mode_ == Mode::Position)
        command_ += by;
}

double ServoModel::Velocity() const
{
    // One revolution a second (2 pi rad/s) at 10000 counts a revolution gives 10000 counts a
    // second.
    return omega_ * plant_.countsPerRevolution / servo_model::kTwoPi;
}

double ServoModel::Limit() const
{
    // A configured limit of 0 or less means none, and the motor's peak current applies.
    return gains_.currentLimitAmps > 0.0 ? std::min(gains_.currentLimitAmps, plant_.peakAmps) : plant_.peakAmps;
}

void ServoModel::Run(double seconds)
{
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0) || plant_.switchingHertz <= 0.0)
        return;
    // The fraction carries over: at 16000 Hz, 0.0001 s adds 1.6 periods, of which one runs and 0.6
    // waits; the next such call reaches 2.2 and runs two.
    pending_ += seconds * plant_.switchingHertz;
    // Whole periods only; a very long run is cut to a minute of drive time.
    const double whole = std::min(std::floor(pending_), 60.0 * plant_.switchingHertz);
    // Subtracts all whole periods, including those cut off above, so the excess is dropped and not
    // made up later.
    pending_ -= std::floor(pending_);
    for (double i = 0; i < whole; ++i)
        Switch();
}

void ServoModel::Loops()
{
    const double rate = LoopRate();
    // Updated before the early returns, so the first sample after a mode change does not see a
    // long stretch of movement as speed.
    const double moved = position_ - lastPosition_;  // counts a loop sample
    lastPosition_ = position_;
    // Without the position loop the position command is where the rotor
    // is: no following error.
    if (mode_ != Mode::Position)
        positionCommand_ = lastPositionCommand_ = position_;
    if (!bridge_) {
        commandedVelocity_ = mode_ == Mode::Velocity && !quickStop_ ? command_ : 0.0;
        return;
    }
    // The command is already in amps here, so both outer loops are passed over.
    if (mode_ == Mode::Current) {
        currentCommand_ = Inhibited(servo_model::Clamp(command_, Limit()));
        return;
    }
    if (quickStop_) {
        // At 100000 counts/s² and 10000 samples a second each sample takes off 10 counts/s. The
        // bound at 0 keeps the last step from reversing the motor.
        const double step = limits_.quickStopDeceleration / rate;
        stopVelocity_ = stopVelocity_ > 0.0 ? std::max(stopVelocity_ - step, 0.0) : std::min(stopVelocity_ + step, 0.0);
        commandedVelocity_ = stopVelocity_;
        // Keeps the target on the rotor, so no following error builds up during the stop.
        positionCommand_ = lastPositionCommand_ = position_;
    } else if (mode_ == Mode::Position) {
        const double error = positionCommand_ - position_;
        positionSum_ += error;
        const double commandStep = positionCommand_ - lastPositionCommand_;
        const double perSample = gains_.positionProportional * error + gains_.positionIntegral * positionSum_ +
                                 gains_.positionDerivative * (error - lastPositionError_) +
                                 gains_.positionVelocityFeedForward * commandStep +
                                 gains_.positionAccelerationFeedForward * (commandStep - lastCommandStep_);
        lastPositionError_ = error;
        lastPositionCommand_ = positionCommand_;
        lastCommandStep_ = commandStep;
        commandedVelocity_ = perSample * rate;
        // Returns with an old current command, which does no harm to the result: Switch finds the
        // bridge off in the same period and zeroes it.
        if (limits_.followingError > 0.0 && std::fabs(error) > limits_.followingError) {
            followingTripped_ = true;
            bridge_ = false;
            return;
        }
    } else if (ramp_ > 0.0) {
        const double step = ramp_ / rate;
        rampedVelocity_ += std::clamp(command_ - rampedVelocity_, -step, step);
        commandedVelocity_ = rampedVelocity_;
    } else {
        commandedVelocity_ = command_;
    }
    // While no ramp is in use this value tracks the commanded speed, so a ramp that starts later
    // begins there.
    if (!(ramp_ > 0.0) || mode_ != Mode::Velocity || quickStop_)
        rampedVelocity_ = commandedVelocity_;
    // At 10000 samples a second, 20000 counts/s asks for 2 counts a sample; if the rotor moved 1.5
    // the error is 0.5.
    const double error = commandedVelocity_ / rate - moved;
    velocitySum_ += error;
    const double commandedPerSample = commandedVelocity_ / rate;
    const double scale = 2.0 * plant_.peakAmps;
    const double wanted =
        scale * (gains_.velocityProportional * error + gains_.velocityIntegral * velocitySum_ +
                 gains_.velocityDerivative * (error - lastVelocityError_) +
                 gains_.velocityAccelerationFeedForward * (commandedPerSample - lastCommandedPerSample_));
    lastVelocityError_ = error;
    lastCommandedPerSample_ = commandedPerSample;
    const double limited = servo_model::Clamp(wanted, Limit());
    // The integrator holds while the command is limited.
    if (limited != wanted)
        velocitySum_ -= error;
    currentCommand_ = Inhibited(limited);
}

double ServoModel::Inhibited(double amps) const
{
    // Blocks one sign of current only, so the motor can still be driven away from the inhibited
    // side.
    if ((inhibitPositive_ && amps > 0.0) || (inhibitNegative_ && amps < 0.0))
        return 0.0;
    return amps;
}

void ServoModel::Switch()
{
    const double dt = 1.0 / plant_.switchingHertz;
    // Runs ahead of the current loop, so a new current command takes effect in the same period.
    if (periods_++ % 2 == 0)
        Loops();
    const double backEmf = 2.0 / 3.0 * plant_.torqueConstant * omega_;
    if (bridge_) {
        const double error = (currentCommand_ - current_) / (0.8 * plant_.peakAmps);
        currentSum_ += error;
        const double wanted = gains_.currentProportional * error + gains_.currentIntegral * currentSum_;
        const double duty = servo_model::Clamp(wanted, 1.0);
        // Takes the error back out while the duty is at its limit, so the sum does not wind up.
        if (duty != wanted)
            currentSum_ -= error;
        const double volts = duty * plant_.busVolts;
        if (plant_.resistanceOhms > 0.0 && plant_.inductanceHenries > 0.0) {
            // The exact response of a resistance and inductance to a voltage held for one period.
            // With dt equal to L/R, q is about 0.37 and the current covers 63 % of the way; it
            // cannot overshoot however long the period is.
            const double q = std::exp(-plant_.resistanceOhms * dt / plant_.inductanceHenries);
            current_ = q * current_ + (1.0 - q) * (volts - backEmf) / plant_.resistanceOhms;
        }
    } else {
        // The bridge off: the winding carries no current and the rotor coasts.
        current_ = 0.0;
        currentSum_ = 0.0;
        currentCommand_ = 0.0;
    }
    double torque = plant_.torqueConstant * current_ - plant_.viscousFriction * omega_;
    // Friction holds a rotor that is practically at rest, and clearing the speed stops it from
    // creeping.
    if (std::fabs(omega_) < servo_model::kStandstill && std::fabs(torque) <= plant_.coulombFriction) {
        omega_ = 0.0;
    } else {
        // Friction opposes the motion, or at standstill the torque that is about to start it.
        const double direction =
            std::fabs(omega_) >= servo_model::kStandstill ? std::copysign(1.0, omega_) : std::copysign(1.0, torque);
        torque -= plant_.coulombFriction * direction;
        const double before = omega_;
        if (plant_.inertia > 0.0)
            omega_ += torque / plant_.inertia * dt;
        // Friction stops the rotor; it never turns it back.
        if (before != 0.0 && std::signbit(before) != std::signbit(omega_) &&
            std::fabs(plant_.torqueConstant * current_) <= plant_.coulombFriction)
            omega_ = 0.0;
    }
    // Uses the speed just updated, so the order of these two steps matters.
    position_ += omega_ * dt * plant_.countsPerRevolution / servo_model::kTwoPi;
    seconds_ += dt;
    // Checked with the bridge off as well, since an outside cause is not needed for a coasting
    // rotor to be above the limit. The flag holds until ResetEvents.
    if (limits_.overSpeed > 0.0 && std::fabs(Velocity()) > limits_.overSpeed) {
        overSpeedTripped_ = true;
        bridge_ = false;
    }
}

// Treats the velocity loop as a linear second-order system, without friction, current limit or
// derivative gain. Figures keep their defaults where inertia, loop rate or integral gain leave
// nothing to compute.
ServoModel::Figures ServoModel::VelocityFigures() const
{
    Figures figures;
    const double rate = LoopRate();
    if (plant_.inertia <= 0.0 || rate <= 0.0)
        return figures;
    // Counts a second squared for the whole command (twice the peak current).
    const double a = 2.0 * plant_.peakAmps * plant_.torqueConstant / plant_.inertia * plant_.countsPerRevolution /
                     servo_model::kTwoPi;
    // The integrator sums counts per sample and so holds plain counts, which needs no rate factor;
    // the proportional term sees speed divided by the loop rate, hence the division below.
    const double wn2 = a * gains_.velocityIntegral;
    const double twoZetaWn = a * gains_.velocityProportional / rate;
    if (wn2 <= 0.0)
        return figures;
    figures.naturalRadians = std::sqrt(wn2);
    figures.damping = twoZetaWn / (2.0 * figures.naturalRadians);
    // The step response of (2 zeta wn s + wn^2) / (s^2 + 2 zeta wn s + wn^2).
    const double dt = 0.02 / figures.naturalRadians / std::max(1.0, figures.damping);
    double y = 0.0;
    // The zero in the transfer function makes the response start with this slope and not flat.
    double dy = twoZetaWn;
    double peak = 0.0;
    double settled = 0.0;
    // With damping up to 1 this comes to 2000 steps; a damping of 2 halves the step and doubles
    // the span, for 8000.
    const double horizon = 40.0 / figures.naturalRadians * std::max(1.0, figures.damping);
    for (double t = 0.0; t < horizon; t += dt) {
        const double ddy = wn2 * (1.0 - y) - twoZetaWn * dy;
        dy += ddy * dt;
        y += dy * dt;
        peak = std::max(peak, y);
        // Overwritten at each step outside the 2 % band, so the last departure decides and an
        // early pass through the band does not count.
        if (std::fabs(y - 1.0) > 0.02)
            settled = t + dt;
    }
    // A fraction of the step: a peak of 1.2 gives 0.2.
    figures.overshoot = std::max(peak - 1.0, 0.0);
    figures.settlingSeconds = settled;
    return figures;
}

}  // namespace drivesim

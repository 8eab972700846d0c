#pragma once
// The motor turning under the drive's own loops, in drive time: a PI
// current loop on the winding (resistance, inductance, back-EMF, the bus
// voltage as its limit) at the switching frequency, and at half of it a PI
// velocity loop and a position loop whose output (with the commanded
// velocity fed forward) is the velocity loop's command; the rotor a rigid
// inertia with viscous and Coulomb friction.
//
// The gains are the drive's raw values (FactoryMotor.h says what they
// mean): the current loop's duty per current error (the error in units of
// 0.8 times the peak current); the velocity loop's current command (a
// fraction of twice the peak current) per count a loop sample of velocity
// error (Kp), per count of its sum over the loop samples (Ki), per count a
// loop sample squared of its change (Kd) and of the commanded velocity's
// (Aff); the position loop's velocity command (counts a loop sample) per
// count of position error (Kp), of its sum (Ki), of its change (Kd), per
// count of the command's change (Vff) and of that change's change (Aff).
// While the bridge is off the loops command nothing: the velocity target is
// the velocity loop's own command, if it has one.
//
// Deterministic: the same commands and the same steps give the same path.

#include <cstdint>

namespace drivesim {

class ServoModel {
public:
    struct Plant {
        double resistanceOhms = 0.35;
        double inductanceHenries = 0.9e-3;
        double torqueConstant = 0.12;  // N m / A (peak phase current)
        double inertia = 3.0e-5;       // kg m^2
        double viscousFriction = 2.0e-5;
        double coulombFriction = 0.01;
        double countsPerRevolution = 16000.0;
        double busVolts = 48.0;
        double peakAmps = 20.0;  // the board's rated peak current
        double switchingHertz = 20000.0;
    };
    struct Gains {
        double currentProportional = 0.0;
        double currentIntegral = 0.0;
        double velocityProportional = 0.0;
        double velocityIntegral = 0.0;
        double velocityDerivative = 0.0;
        double velocityAccelerationFeedForward = 0.0;
        double positionProportional = 0.0;
        double positionIntegral = 0.0;
        double positionDerivative = 0.0;
        double positionVelocityFeedForward = 0.0;
        double positionAccelerationFeedForward = 0.0;
        // The current the loops never ask beyond (amperes); 0: the peak.
        double currentLimitAmps = 0.0;
    };
    struct Limits {
        // Counts a second beyond which over-speed trips; 0: none.
        double overSpeed = 0.0;
        // Counts of position error beyond which a following error trips; 0: none.
        double followingError = 0.0;
        // The quick stop's deceleration (counts a second squared).
        double quickStopDeceleration = 4.0e6;
    };
    enum class Mode { Current, Velocity, Position };

    // The velocity loop's closed loop, as its gains place it on the rigid
    // rotor (the current loop taken as ideal): s^2 + 2 zeta wn s + wn^2
    // with a zero at wn^2 / (2 zeta wn).
    struct Figures {
        double naturalRadians = 0.0;
        double damping = 0.0;
        // The step response of that closed loop: its overshoot (a fraction
        // of the step) and the time it takes to stay within 2 percent.
        double overshoot = 0.0;
        double settlingSeconds = 0.0;
    };

    ServoModel() = default;
    ServoModel(Plant plant, Gains gains);

    void SetGains(const Gains& gains) { gains_ = gains; }
    const Gains& GetGains() const { return gains_; }
    void SetLimits(const Limits& limits) { limits_ = limits; }
    const Plant& GetPlant() const { return plant_; }

    // The command in the mode's unit: amperes, counts a second, counts.
    void Command(Mode mode, double value);
    // Off: no current, the rotor coasts. On again: the loops start from
    // where the rotor is.
    void SetBridge(bool on);
    // A quick stop brings the velocity to 0 at the quick-stop deceleration
    // and holds it there, whatever the command.
    void SetQuickStop(bool on);
    // Velocity commands reach the loop at most this fast (counts a second
    // squared; 0: at once), as the jog and the homing search ramp them.
    void SetVelocityRamp(double countsPerSecondSquared) { ramp_ = countsPerSecondSquared; }
    // A limit switch inhibits the current that drives towards it.
    void SetTorqueInhibit(bool positive, bool negative)
    {
        inhibitPositive_ = positive;
        inhibitNegative_ = negative;
    }
    // Clears the tripped events; the position command becomes the rotor's
    // position.
    void ResetEvents();
    // Moves the position frame by `by` counts (the drive homed): the
    // rotor's position and every position command with it; the motion
    // goes on as it was.
    void Shift(double by);

    // Runs the drive for `seconds` of drive time (whole switching periods).
    void Run(double seconds);

    double Seconds() const { return seconds_; }
    double Position() const { return position_; }  // counts
    double Velocity() const;                       // counts a second
    double CurrentAmps() const { return current_; }
    double CurrentCommand() const { return currentCommand_; }
    double CommandedVelocity() const { return commandedVelocity_; }  // counts a second, the velocity loop's
    double PositionCommand() const { return positionCommand_; }
    // The command as last given, in the mode's unit (a velocity before its ramp).
    double CommandValue() const { return command_; }
    double FollowingError() const { return positionCommand_ - position_; }
    Mode GetMode() const { return mode_; }
    bool BridgeOn() const { return bridge_; }
    bool OverSpeedTripped() const { return overSpeedTripped_; }
    bool FollowingErrorTripped() const { return followingTripped_; }
    double LoopRate() const { return plant_.switchingHertz / 2.0; }

    Figures VelocityFigures() const;

private:
    void Switch();
    void Loops();
    double Limit() const;
    double Inhibited(double amps) const;

    Plant plant_;
    Gains gains_;
    Limits limits_;
    Mode mode_ = Mode::Current;
    double command_ = 0.0;
    bool bridge_ = false;
    bool quickStop_ = false;
    bool overSpeedTripped_ = false;
    bool followingTripped_ = false;

    double seconds_ = 0.0;
    double pending_ = 0.0;
    std::uint64_t periods_ = 0;
    double current_ = 0.0;
    double currentCommand_ = 0.0;
    double currentSum_ = 0.0;
    double omega_ = 0.0;     // rad/s
    double position_ = 0.0;  // counts
    double lastPosition_ = 0.0;
    double velocitySum_ = 0.0;
    double commandedVelocity_ = 0.0;
    double positionCommand_ = 0.0;
    double lastPositionCommand_ = 0.0;
    double positionSum_ = 0.0;
    double lastPositionError_ = 0.0;
    double lastCommandStep_ = 0.0;
    double lastVelocityError_ = 0.0;
    double lastCommandedPerSample_ = 0.0;
    double stopVelocity_ = 0.0;
    double ramp_ = 0.0;
    double rampedVelocity_ = 0.0;
    bool inhibitPositive_ = false;
    bool inhibitNegative_ = false;
};

}  // namespace drivesim

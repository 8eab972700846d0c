#pragma once
// The motor the simulated drive leaves the factory with, and the loop
// settings that suit it on the simulated power board (48 V nominal on an
// 18 to 90 V board, 20 A peak, 10 A continuous, 20 kHz switching, loops at
// half the switching frequency).
//
// A permanent-magnet servo motor sized for the board: 8 poles, 3000 rpm,
// Kt 0.12 N m/A. Its back-EMF constant agrees with Kt in the motor model's
// own terms (the current is the peak phase current, torque = Kt i, the
// line-to-line peak back-EMF is sqrt(3) * 2/3 * Kt * omega): 14.51 V per
// 1000 rpm, so that 3000 rpm needs 43.5 V of the 48 V bus.
//
// The gains are the drive's raw values (the block fields):
// - Current loop (2^-9 a count): the calculation the set-up program offers
//   for a PI current loop, q = exp(-R / (L fsw)), m = max(exp(-V / (L fsw)),
//   exp(-1/3)), f = 0.5 Ipeak 1.6 R (1 - m) / (V (1 - q)), Kp = q f and
//   Ki = (1 - q) f: with R 0.35 ohm, L 0.9 mH, fsw 20 kHz, V 48 V and
//   Ipeak 20 A, Kp 1.684 (862) and Ki 0.0331 (17). The controller's zero
//   cancels the winding's pole and the loop closes at about 1 kHz.
// - Velocity loop (Kp 2^-16, Ki 2^-32): the current command, a fraction of
//   twice the peak current, per count a loop sample of velocity error. One
//   unit of command accelerates the rotor by Ka = 2 Ipeak Kt / J counts a
//   sample squared (4.074); crossover at 50 Hz (Kp = 2 pi 50 / (Ka rate))
//   with the integral's zero a fifth of it below: Kp 0.00771 (505),
//   Ki 4.845e-5 (208080); phase margin near 75 degrees.
// - Position loop (2^-32, feed-forward 2^-28): the velocity command in
//   counts a sample per count of position error, 60 rad/s (Kp 0.006), with
//   the commanded velocity fed forward whole.

#include <cstdint>

namespace drivesim {

struct FactoryMotor {
    static constexpr const char* kMaker = "QVX Motion";
    static constexpr const char* kModel = "SM40-048-0400";
    static constexpr const char* kFeedbackModel = "120\xB0 Halls, 4000 Line Encoder";
    static constexpr std::uint32_t kPolePairs = 4;
    static constexpr double kMaximumRpm = 3000.0;
    static constexpr double kResistanceOhms = 0.35;
    static constexpr double kInductanceHenries = 0.9e-3;
    static constexpr double kTorqueConstant = 0.12;  // N m / A
    static constexpr double kBackEmfVoltsPerKrpm = 14.51;
    static constexpr double kInertia = 3.0e-5;          // kg m^2
    static constexpr double kViscousFriction = 2.0e-5;  // N m s / rad
    static constexpr double kCoulombFriction = 0.01;    // N m
    static constexpr double kThermalSeconds = 1200.0;
    static constexpr double kCurrentAtMaximumSpeed = 15.0;
    static constexpr std::uint32_t kPowerWatts = 400;
    // Encoder and halls (bits 0 and 1 of the feedback device).
    static constexpr std::uint32_t kFeedbackDevice = 3;
    static constexpr std::uint32_t kEncoderLines = 4000;

    static constexpr double kNominalBusVolts = 48.0;
    static constexpr double kOverVoltageVolts = 85.0;
    static constexpr double kUnderVoltageVolts = 20.0;
    static constexpr double kShuntVolts = 80.0;

    // Velocity limits (counts a loop sample, 16 fraction bits; 16000 counts
    // a revolution, 10000 samples a second): over-speed at the motor's
    // 3000 rpm (the program takes none above the motor's maximum speed),
    // zero speed within 10 rpm, at speed within 30 rpm, a following error
    // of 300 rpm, and the limits at 2900 rpm either way.
    static constexpr std::uint32_t kOverSpeed = 5242880;
    static constexpr std::uint32_t kZeroSpeedWindow = 17476;
    static constexpr std::uint32_t kAtSpeedWindow = 52429;
    static constexpr std::uint32_t kVelocityFollowingError = 524288;
    static constexpr std::uint32_t kVelocityLimit = 5068117;
    // The in-position window (counts).
    static constexpr std::uint32_t kInPositionWindow = 100;

    // Homing: method 35 (here), a search for the switch at 60 rpm and for
    // the index at 6 rpm (counts a loop sample, 16 fraction bits), at 10^6
    // counts a second squared (a hundredth of a count a loop sample
    // squared, 32 fraction bits).
    static constexpr std::uint32_t kHomingMethod = 35;
    static constexpr std::uint32_t kHomingFastSpeed = 104858;
    static constexpr std::uint32_t kHomingSlowSpeed = 10486;
    static constexpr std::uint32_t kHomingAcceleration = 42949673;

    static constexpr std::uint32_t kCurrentProportional = 862;
    static constexpr std::uint32_t kCurrentIntegral = 17;
    static constexpr std::uint32_t kVelocityProportional = 505;
    static constexpr std::uint32_t kVelocityIntegral = 208080;
    static constexpr std::uint32_t kPositionProportional = 25769804;
    static constexpr std::uint32_t kPositionVelocityFeedForward = 1u << 28;
};

}  // namespace drivesim

#pragma once

// One complete commutation set-up of a motor (motor type, hall spacing, hall
// table, synchronisation angles, commutation and synchronisation modes), with
// the three hall presets; and the angle units of the commutation parameters.

#include <array>
#include <string>

// Commutation angles are 16-bit fractions of one electrical cycle.
inline constexpr double kAngleUnitsPerDegree = 182.04444;

// Degrees to angle units, truncated toward zero; a negative angle ("not
// set") is carried unchanged.
int DegreesToAngleUnits(double degrees);
// Angle units to degrees; a negative value ("not set") is carried unchanged.
double AngleUnitsToDegrees(int units);

class CommutationSettings {
public:
    // The angles of hall states 0 to 7, in angle units.
    using HallAngles = std::array<int, 8>;

    static constexpr HallAngles kHallTable120{0, 10922, 54613, 0, 32768, 21845, 43690, 0};
    static constexpr int kHallMask120 = 126;
    static constexpr HallAngles kHallTable60{21845, 10922, 0, 0, 32768, 0, 43690, 54613};
    static constexpr int kHallMask60 = 219;
    static constexpr HallAngles kClearedHallTable{};
    static constexpr int kClearedHallMask = 255;

    CommutationSettings();

    // "Brush", "Brushless", "Linear Brushless", "AC Induction",
    // "Linear AC Induction" or "No Motor Type Selected".
    std::string motorType = "Brushless";
    // The value of Motor_Feedback_Device: 1 encoder, 2 halls, 3 both, 4.
    int feedbackDevice = 3;
    // "60", "120" or "Other".
    std::string hallSpacing;
    // 1 when both index null-torque angles are set.
    int indexAnglesValid = 1;
    HallAngles hallAngles{};
    int validHallMask = 0;
    // Null-torque angles in degrees, -1 when not set.
    double hallAngleClockwise = 0.0;
    double hallAngleCounterClockwise = 0.0;
    double indexAngleClockwise = 0.0;
    double indexAngleCounterClockwise = 0.0;
    // 1 trapezoidal, 2 sinusoidal, 3 brush.
    int commutationMode = 2;
    // The synchronisation mode word.
    int synchronizationMode = 0;
    // The hall feedback code the application derives with the commutation
    // defaults of a motor type and feedback device.
    int feedbackCode = 0;

    // The 120-degree preset.
    void SetDefaultHallTable();
    // The 60-degree preset.
    void SetHallTable60();
    // The "Other" preset: the cleared table, every state valid, hall angles
    // not set.
    void SetOtherHallTable();
};

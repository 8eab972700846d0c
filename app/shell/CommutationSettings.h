#pragma once
// The commutation record of the motor data: the fields the application sets
// when it prepares the motor's commutation (InitMotorCommutationFields).
// The least of the record: the motor pages complete it with the rest of the
// motor data's commutation settings and their transfers.

#include <array>
#include <cstdint>
#include <string>

class CommutationSettings {
public:
    // Angles in 16-bit units of a turn (0x10000 = 360 degrees).
    using HallAngles = std::array<uint16_t, 8>;

    // "Brushless", "AC Induction" or another motor type.
    std::string motorType;
    // 1 to 4.
    int commutationMode = 0;
    // "60", "120" or "Other".
    std::string hallSpacing;
    bool hallFlag = false;
    // The six hall-state angles and two further words.
    HallAngles hallAngles{};
    int validStateMask = 0;
    std::array<double, 2> hallOffsets{};
    std::array<double, 2> phaseOffsets{};
    int commutationCode = 0;
    int optionBits = 0;
    int feedbackCode = 0;

    // The 120-degree hall table.
    void SetDefaultHallTable();
    // The 60-degree hall table.
    void SetSixtyDegreeHallTable();
    // The "Other" table: no angles, every state valid, no offsets (-1).
    void SetOtherHallTable();
};

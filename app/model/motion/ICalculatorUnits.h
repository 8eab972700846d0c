#pragma once

namespace kv_ii {

// The unit conversions a move calculator shows its profiles with: the
// drive-values model's position conversion, and the user-units
// translation's position and rate conversions. The application supplies
// them; without them the calculator's values stay in drive units.
class ICalculatorUnits {
public:
    virtual ~ICalculatorUnits() = default;
    // A position between drive units and user units (to user units when
    // toUser is true).
    virtual double ConvertPosition(double value, bool toUser) = 0;
    // The user-units translation's position to drive position.
    virtual double ToDrivePosition(double value) = 0;
    // The user-units translation's position rate to velocity.
    virtual double PositionRateToVelocity(double value) = 0;
};

}  // namespace kv_ii

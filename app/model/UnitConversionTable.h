#pragma once

#include "app/model/Calibration.h"
#include "app/units/Unit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx_drive {

// Converts the drive's position (slot 0) and velocity (slot 1) values, in
// encoder counts, into the units the user sees: through an optional
// calibration per slot, a first (display) and a second (scaled) unit, a
// scale and, on top, an optional user scale with a user unit name.
// Part 0 of a slot is its first unit, part 1 its second unit.
class UnitConversionTable {
public:
    // The four amounts of a slot: its scale (feedback amount over load
    // amount) and its user scale (load amount over custom amount).
    enum Amount : int { kFeedbackAmount, kLoadAmount, kCustomLoadAmount, kCustomAmount };
    // An amount is usable when it is finite and greater than 0; any other
    // value would scale a position or velocity to nothing, to infinity or
    // the wrong way.
    static bool IsUsableAmount(double value);
    // "Position load amount", "Custom velocity amount" and so on.
    static const char* AmountName(int q, Amount amount);

    // Kind 0 is rotary, any other kind linear.
    explicit UnitConversionTable(int32_t kind);
    UnitConversionTable(const UnitConversionTable&) = delete;
    UnitConversionTable& operator=(const UnitConversionTable&) = delete;

    int32_t GetKind() const { return m_kind; }

    const Unit* GetUnit(int part, int q) const;
    // Takes a copy of the unit when it is among the slot's choices, otherwise
    // (or without a unit) the registry's current unit of the slot's linear or
    // rotary quantity.
    void SetUnit(int part, int q, const Unit* unit);
    // The units the slot's part may take, in the registry's order (out is
    // replaced).
    void CollectUnitChoices(int part, int q, std::vector<const Unit*>& out) const;

    void SetScale(int q, double numerator, double denominator);
    void GetScale(int q, double& numerator, double& denominator) const;

    const Calibration* GetCalibration(int q) const;
    // Keeps a copy of the calibration (null removes it) and takes its output
    // unit as the slot's second unit.
    void SetCalibration(int q, const Calibration* calibration);
    // 2 without a calibration, 0 when its output unit is rotary, else 1.
    int IsLinearCalibration(int q) const;

    void SetUserUnit(int q, const std::string& name, double numerator, double denominator);
    void GetUserUnit(int q, std::string& name, double& numerator, double& denominator) const;
    bool GetUserScaling() const { return m_userScaling; }
    void SetUserScaling(bool userScaling) { m_userScaling = userScaling; }

    // The user unit name when user scaling is in force for the slot, else the
    // registry's name of the first unit.
    void GetUnitLabel(int q, std::string& out) const;

    // Counts to the scaled display value and back. A zero scale number
    // leaves the value unscaled: a last guard only, since the User Units page
    // and the working-units transfer let no unusable amount in.
    double ToDisplayUnits(int q, double x) const;
    double FromDisplayUnits(int q, double x) const;
    // As the display conversions, with the user scale on top when in force.
    double ToUserUnits(int q, double x) const;
    double FromUserUnits(int q, double x) const;

    bool Equals(const UnitConversionTable& other) const;
    void CopyFrom(const UnitConversionTable& other);

private:
    struct Slot {
        std::unique_ptr<Calibration> calibration;
        std::unique_ptr<Unit> units[2];  // first, second
        double scaleNumerator = 1.0;
        double scaleDenominator = 1.0;
        double userNumerator = 1.0;
        double userDenominator = 1.0;
        std::string userUnitName;
    };

    static bool IsSlot(int q) { return q == 0 || q == 1; }
    bool UserScalingInForce(int q) const;
    static const Unit* CountUnit(int q);
    static const Unit* CurrentUnit(int q, bool linear);

    int32_t m_kind;
    std::array<Slot, 2> m_slots;
    bool m_userScaling = false;
};

}  // namespace qvx_drive

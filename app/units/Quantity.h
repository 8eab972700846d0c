#pragma once

#include "app/units/Unit.h"

// A value in a unit. Conversion idiom: Quantity target(targetUnit);
// target.ConvertFrom(Quantity(value, sourceUnit)); then read target.value.
class Quantity {
public:
    Quantity(double value_, const Unit& unit_) : value(value_), unit(unit_) {}
    explicit Quantity(const Unit& unit_) : value(0.0), unit(unit_) {}

    void Assign(const Quantity& other);

    // The value in the base units of its dimensions.
    double GetBaseValue() const { return unit.ToBase(value); }

    // Sets the value to other's value expressed in this quantity's unit; the
    // unit stays. Incompatible units give 0, and so do a target unit with
    // factor 0 (an empty unit) and a result that is NaN. Converting from
    // itself changes nothing.
    void ConvertFrom(const Quantity& other);

    double value;
    Unit unit;
};

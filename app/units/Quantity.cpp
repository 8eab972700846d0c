/*
 * Copies quantities and converts values between compatible units through the factors of both
 * units.
 */
#include "app/units/Quantity.h"

#include <cmath>

void Quantity::Assign(const Quantity& other)
{
    if (this != &other) {
        value = other.value;
        unit = other.unit;
    }
}

void Quantity::ConvertFrom(const Quantity& other)
{
    if (this == &other)
        return;
    if (!unit.IsCompatible(other.unit)) {
        value = 0;
        return;
    }
    if (unit.GetFactor() == 0) {
        value = 0;  // an empty unit holds no value
        return;
    }
    // A value of 5 in a unit with factor 1000 becomes 5000 in one with factor 1.
    const double converted = other.value * other.unit.GetFactor() / unit.GetFactor();
    value = std::isnan(converted) ? 0.0 : converted;
}

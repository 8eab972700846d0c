#pragma once

// How the drive stores a number: signed or not, total bits, fraction bits.
// The transfers clamp and quantise values to what the drive can hold and
// round displayed values to the precision of one drive step.
class FixedPointFormat {
public:
    // A format whose integer part (total minus fraction bits) or fraction
    // part exceeds 63 bits has resolution, maximum and minimum 0.
    FixedPointFormat(bool isSigned, int totalBits, int fractionBits);

    // The value clamped to the range (a value within half a step of a limit
    // becomes that limit) and otherwise rounded to a multiple of the
    // resolution, halves away from zero. Infinities clamp; NaN counts as 0.
    double Quantize(double value) const;

    // `value` in engineering units, `scale` = engineering units per drive
    // unit, `factor` = display units per engineering unit. Returns the value
    // as the drive would hold it (magnitude clamped to the range), in display
    // units, rounded to the decimal step that one drive step makes visible;
    // exactly 0 within the step around zero. NaN input, an infinite or NaN
    // scale or factor give 0. Where one step is below 1e-18 display units or
    // the values reach 1e18, the decimal step is not searched and the value
    // is returned unrounded.
    double QuantizeScaled(double value, double scale, double factor) const;

    bool Matches(bool isSigned, int totalBits, int fractionBits) const;

    const bool isSigned;
    const int totalBits;
    const int fractionBits;
    const double resolution;  // 2^-fractionBits
    const double maximum;
    const double minimum;
};

// The one shared descriptor for that triple, created on first request and
// kept until the program ends; never null, never freed by callers. Lookups of
// a known format allocate nothing.
const FixedPointFormat* GetFixedPointFormat(bool isSigned, int totalBits, int fractionBits);

#pragma once

#include <string>

// Turns the double values of the drive model into the short texts shown to the
// user, and reads such texts back. Stateless; one instance for the program.
class NumberFormatter {
public:
    static NumberFormatter& Instance();

    // The value with about `digits` significant digits ("0.0123", "12.35",
    // "123500", "1.5e+10"), without surrounding blanks. Digits below 1 count
    // as 1. NaN and infinities give "nan", "inf" and "-inf".
    void FormatSignificant(double value, int digits, std::string& out) const;

    // Quantity kinds 0, 1 and 5: three decimals without trailing zeros
    // ("2.5"); every other kind: three significant digits, exponent without
    // leading zeros ("1.23e+6").
    void FormatByKind(int kind, double value, std::string& out) const;

    // Reads a finite decimal number (see ParseDecimal), rounds it as
    // FormatByKind shows it and puts that text into `text`. On failure, and
    // for a blank text, returns false and leaves `text` as it was; `value`
    // becomes 0 for a blank text and is left alone otherwise.
    bool ParseNumber(int kind, std::string& text, double& value) const;

private:
    NumberFormatter() = default;
};

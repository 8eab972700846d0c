#include "app/units/NumberFormatter.h"

#include "app/units/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

NumberFormatter& NumberFormatter::Instance()
{
    static NumberFormatter instance;
    return instance;
}

void NumberFormatter::FormatSignificant(double value, int digits, std::string& out) const
{
    if (!std::isfinite(value)) {
        out = FormatFixed(value, 0);
        return;
    }
    if (value == 0)
        value = 0;  // no "-0.000"
    // Fewer than one significant digit has no meaning and would round to
    // powers of ten beyond the 64-bit integer the text is printed from.
    digits = std::max(digits, 1);
    const int neg = value < 0 ? 1 : 0;
    const int e = value == 0 ? 0 : static_cast<int>(std::trunc(std::log10(std::fabs(value))));

    if (e < 0) {
        out = FormatFixed(value, -e + digits - 1);
    } else if (e <= 8) {
        if (digits > e + 1) {
            out = FormatFixed(value, digits - e - 1);
        } else {
            // Whole number rounded to `digits` significant digits; |value| is
            // below 1e9, so the multiple fits a 64-bit integer.
            std::int64_t step = 1;
            for (int i = 0; i < e - digits + 1; ++i)
                step *= 10;
            const double s = neg ? -0.5 : 0.5;
            const auto rounded = static_cast<std::int64_t>(value / static_cast<double>(step) + s) * step;
            char buffer[24];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
            out.assign(buffer, result.ptr);
        }
    } else {
        out = FormatGeneral(value, 6);
    }
    TrimBlanks(out);
}

void NumberFormatter::FormatByKind(int kind, double value, std::string& out) const
{
    if (kind == 0 || kind == 1 || kind == 5) {
        out = FormatFixed(value, 3);
        TrimTrailingZeros(out);
    } else {
        out = FormatGeneral(value, 3);
        TrimExponentZeros(out);
    }
}

bool NumberFormatter::ParseNumber(int kind, std::string& text, double& value) const
{
    const std::string_view trimmed = TrimBlanks(std::string_view(text));
    if (trimmed.empty()) {
        value = 0;
        return false;
    }
    double number = 0;
    if (!ParseDecimal(trimmed, number))
        return false;

    std::string formatted;
    FormatByKind(kind, number, formatted);
    if (formatted != trimmed) {
        // Take the value as shown. Rounding can carry a value just below the
        // double maximum beyond it; such a text does not read back.
        if (!ParseDecimal(formatted, number))
            return false;
    }
    text = formatted;
    value = number;
    return true;
}

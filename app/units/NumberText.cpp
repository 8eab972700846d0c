#include "app/units/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x times 10^n. Within the exact range this is one correctly rounded
// multiplication or division; beyond it the power is applied in exact steps,
// so that neither the power nor an intermediate result overflows needlessly.
double ScaleByPowerOfTen(double x, int n)
{
    const int last = static_cast<int>(kExactPowersOfTen.size()) - 1;
    while (n > last) {
        x *= kExactPowersOfTen[last];
        n -= last;
    }
    while (n < -last) {
        x /= kExactPowersOfTen[last];
        n += last;
    }
    return n >= 0 ? x * kExactPowersOfTen[n] : x / kExactPowersOfTen[-n];
}

// Below this magnitude a double converts to a 64-bit integer without overflow.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

std::string NonFiniteText(double value)
{
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

std::string ToCharsText(double value, std::chars_format format, int precision)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    // 309 integer digits, sign, point and the fraction fit in this size.
    precision = std::clamp(precision, 0, 1000);
    std::string text(static_cast<std::size_t>(precision) + 340, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    if (result.ec != std::errc())
        return {};
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

}  // namespace

void TrimBlanks(std::string& text)
{
    const std::string_view trimmed = TrimBlanks(std::string_view(text));
    const auto start = static_cast<std::size_t>(trimmed.data() - text.data());
    text = text.substr(start, trimmed.size());
}

void TrimTrailingZeros(std::string& text)
{
    TrimBlanks(text);
    if (text.find('e') != std::string::npos)
        return;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
}

void TrimExponentZeros(std::string& text)
{
    TrimBlanks(text);
    std::size_t pos = text.find("e-");
    if (pos == std::string::npos)
        pos = text.find("e+");
    if (pos == std::string::npos)
        return;
    const std::size_t first = pos + 2;
    std::size_t end = first;
    while (end < text.size() && text[end] == '0')
        ++end;
    text.erase(first, end - first);
}

double RoundToSignificant(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    // log10 of a finite non-zero double lies within about +-324.
    const int e = static_cast<int>(std::trunc(std::log10(std::fabs(value))));
    const int d = digits - e;
    const double s = value < 0 ? -0.5 : 0.5;
    // d below 0 rounds to a multiple of 10^-d, otherwise to d decimals; both
    // are "scale by 10^d, round half away from zero, scale back".
    const double scaled = ScaleByPowerOfTen(value, d) + s;
    if (!(std::fabs(scaled) < kInt64Limit))
        return value;  // the value has no digits left to round at this scale
    const auto whole = static_cast<std::int64_t>(scaled);
    const double result = ScaleByPowerOfTen(static_cast<double>(whole), -d);
    if (!std::isfinite(result))
        return std::copysign(std::numeric_limits<double>::max(), value);
    return result;
}

std::string FormatFixed(double value, int precision)
{
    return ToCharsText(value, std::chars_format::fixed, precision);
}

std::string FormatGeneral(double value, int precision)
{
    return ToCharsText(value, std::chars_format::general, precision);
}

/*
 * Reads and writes numbers with std::from_chars and std::to_chars, which ignore the locale. Each
 * reader checks the text against its grammar by moving an index over it, then converts, and stores
 * the value only if every character was used. The control readers trim blanks first and share
 * ParseWhole or ParseDecimal.
 */
#include "platform/ui/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSign(std::string_view text, std::size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
}

// Advances past decimal digits and says how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i - start;
}

// Optional sign and at least one digit, nothing else; from_chars takes no "+".
template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    std::string_view s = TrimBlanks(text);
    std::size_t i = 0;
    SkipSign(s, i);
    // Refuses "", "+", "12a" and "+-5". Past this test s holds at least one digit, so front() is
    // valid.
    if (SkipDigits(s, i) == 0 || i != s.size())
        return false;
    if (s.front() == '+')
        s.remove_prefix(1);
    T parsed{};
    // The range is checked here: 2147483648 passes the digit test but does not fit a signed 32-bit
    // value.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsCBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsCBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ParseDecimal(std::string_view text, double& value)
{
    std::size_t i = 0;
    SkipSign(text, i);
    std::size_t mantissaDigits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Digits on both sides of the point count together, so "5." and ".5" pass and "." does
        // not.
        mantissaDigits += SkipDigits(text, i);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        SkipSign(text, i);
        if (SkipDigits(text, i) == 0)
            return false;
    }
    if (i != text.size())
        return false;

    // from_chars takes no leading "+"; the grammar above already refused
    // everything else it would accept beyond plain decimals.
    std::string_view body = text;
    if (body.front() == '+')
        body.remove_prefix(1);
    double parsed = 0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    // "1e999" fits the grammar but is out of range for from_chars.
    if (result.ec != std::errc() || result.ptr != body.data() + body.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseInt32(std::string_view text, std::int32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseUInt32(std::string_view text, std::uint32_t& value)
{
    const std::string_view s = TrimBlanks(text);
    // Turns down "-0" as well.
    if (!s.empty() && s.front() == '-')
        return false;
    return ParseWhole(s, value);
}

bool ParseDouble(std::string_view text, double& value)
{
    return ParseDecimal(TrimBlanks(text), value);
}

std::string FormatInt(std::int64_t value)
{
    // The longest 64-bit number needs 20 characters, so the conversion cannot run out of room.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatUInt(std::uint64_t value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatDouble(double value, int significantDigits)
{
    char buf[64];
    // With 6 digits, 1234567 becomes 1.23457e+06 and 0.5 stays 0.5.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                                 significantDigits < 1 ? 1 : significantDigits);
    // A precision that needs more than 64 characters gives an empty text.
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

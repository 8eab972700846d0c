/*
 * Turns values into the form a project text line can hold and back, and reads the integers that
 * start such values. EncodeProjectValue quotes only what NeedsQuotes picks out, and
 * DecodeProjectValue accepts a quoted text only if encoding its unescaped content gives the same
 * bytes. So the two directions depend on each other: a change to the quoting rule also changes
 * which written values are unquoted on reading.
 */
#include "server/params/ProjectValueText.h"

#include <limits>
#include <optional>

namespace {

// The length test keeps a lone quote character from counting as both the opening and the closing
// one.
bool Quoted(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

bool NeedsQuotes(std::string_view value)
{
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    // A value already in quotes is quoted again, otherwise reading could strip quotes that belong
    // to it.
    return value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos ||
           (!value.empty() && value.front() == ' ') || Quoted(value);
}

// The text between the quotes with its pairs undone; none when a backslash
// starts no known pair.
std::optional<std::string> Unescape(std::string_view inner)
{
    std::string out;
    out.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            out += inner[i];
            continue;
        }
        // A backslash as the last character has no partner, as in "C:\" with its quotes, so the
        // text counts as not escaped.
        if (++i == inner.size())
            return std::nullopt;
        switch (inner[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::string EncodeProjectValue(std::string_view value)
{
    if (!NeedsQuotes(value))
        return std::string(value);
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
            break;
        }
    }
    out += '"';
    return out;
}

std::string DecodeProjectValue(std::string_view written)
{
    // Only what EncodeProjectValue itself writes is unquoted: a quoted value
    // of an older file such as "C:\\Data", which the quoting would write
    // without quotes, keeps its bytes.
    if (Quoted(written))
        if (std::optional<std::string> inner = Unescape(written.substr(1, written.size() - 2)))
            if (EncodeProjectValue(*inner) == written)
                return *inner;
    return std::string(written);
}

LeadingInteger ScanLeadingInteger(std::string_view t)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    LeadingInteger n;
    std::size_t i = 0;
    while (i < t.size() && space(t[i]))
        ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        n.negative = t[i++] == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(t[i] - '0');
        // The limit is tested before multiplying, so nothing wraps: after 1844674407370955161 a
        // digit 5 still fits exactly, while a 6 saturates. Further digits then leave the maximum
        // in place.
        n.magnitude = n.magnitude > (kMax - digit) / 10 ? kMax : n.magnitude * 10 + digit;
    }
    return n;
}

int32_t ReadLeadingInt32(std::string_view text)
{
    const LeadingInteger n = ScanLeadingInteger(text);
    // The limit is 2 to the power 31, one more than the largest int32_t. Magnitude 2147483648
    // therefore never reaches the cast: with a minus it gives the minimum, without one the
    // maximum.
    constexpr uint64_t kLimit = uint64_t{1} << 31;
    if (n.negative)
        return n.magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(n.magnitude);
    return n.magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(n.magnitude);
}

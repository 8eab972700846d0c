/*
 * Reads numbers from a connection text by a small scanf-like pattern of %d, %u, blanks and literal
 * characters. The pattern is walked once while a position moves through the text, and the scan
 * ends at the first mismatch with the count of numbers read so far. Fields filled before that
 * point keep their new values.
 */
#include "app/model/host/ChannelScan.h"

#include <limits>

namespace qvx_host {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an optionally signed decimal number at text[pos]; false when there is
// no digit or the value leaves [low, high].
bool ReadNumber(const std::string& text, size_t& pos, bool allowMinus, int64_t low, int64_t high, int64_t& value)
{
    size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || (allowMinus && text[at] == '-'))) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || !IsDigit(text[at]))
        return false;
    int64_t magnitude = 0;
    // The lower limit is negated in 64 bits, so -2147483648 can be read although its magnitude
    // does not fit into int32_t.
    const int64_t limit = negative ? -low : high;
    while (at < text.size() && IsDigit(text[at])) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Tested after each digit, so a long row of digits is refused before the magnitude can
        // overflow.
        if (magnitude > limit)
            return false;
        ++at;
    }
    value = negative ? -magnitude : magnitude;
    // The position moves only on success; a refused number leaves it where it was.
    pos = at;
    return true;
}

}  // namespace

int ScanConnectionText(const std::string& text, const char* pattern, const ScanTarget* targets, int targetCount)
{
    size_t pos = 0;
    int assigned = 0;
    int next = 0;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (IsBlank(*p)) {
            // A blank in the pattern matches any number of blanks in the text, even none.
            while (pos < text.size() && IsBlank(text[pos]))
                ++pos;
            continue;
        }
        if (*p == '%' && (p[1] == 'd' || p[1] == 'u')) {
            const bool isSigned = p[1] == 'd';
            ++p;
            if (next >= targetCount)
                return assigned;
            while (pos < text.size() && IsBlank(text[pos]))
                ++pos;
            int64_t value = 0;
            if (isSigned) {
                if (!ReadNumber(text, pos, true, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), value))
                    return assigned;
                // A null field drops the value, but the number is still counted.
                if (targets[next].signedField != nullptr)
                    *targets[next].signedField = static_cast<int32_t>(value);
            } else {
                if (!ReadNumber(text, pos, false, 0, std::numeric_limits<uint32_t>::max(), value))
                    return assigned;
                if (targets[next].unsignedField != nullptr)
                    *targets[next].unsignedField = static_cast<uint32_t>(value);
            }
            ++next;
            ++assigned;
            continue;
        }
        // Other characters must match exactly: "%d,%d" on "7;8" stores 7 and answers 1.
        if (pos >= text.size() || text[pos] != *p)
            return assigned;
        ++pos;
    }
    return assigned;
}

}  // namespace qvx_host

#pragma once

// Text formatting and the small in-place text operations of the server.
// Texts are byte strings; a "character" is one byte.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// One value handed to FormatText: an integer (kept with its signedness), a
// floating-point number or a text.
class FormatArg {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Real, Text };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Signed),
                     bits_(static_cast<uint64_t>(static_cast<int64_t>(v)))
    {
    }
    template <std::unsigned_integral T>
    FormatArg(T v) : kind_(Kind::Unsigned),
                     bits_(v)
    {
    }
    template <std::floating_point T>
    FormatArg(T v) : kind_(Kind::Real),
                     real_(static_cast<double>(v))
    {
    }
    FormatArg(const char* v) : kind_(Kind::Text), text_(v != nullptr ? v : "(null)") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    uint64_t bits() const { return bits_; }
    double real() const { return real_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    uint64_t bits_ = 0;
    double real_ = 0.0;
    std::string_view text_;
};

// Formats the values by a printf-style format ("%d", "%u", "%i", "%s",
// "%x", "%c", "%0.2lf", "%g", widths, precisions and flags; "l" is 32-bit,
// "ll" and "I64" are 64-bit). The result has any length and uses the
// C locale's number forms whatever the process locale is. A conversion
// without a value renders as 0 or an empty text; a value of another kind is
// converted (a number for "%s" renders as nothing).
std::string FormatTextList(std::string_view format, std::span<const FormatArg> values);

// Replaces `output` with the formatted text.
template <class... Values>
void FormatText(std::string& output, std::string format, const Values&... values)
{
    const std::array<FormatArg, sizeof...(Values)> list{FormatArg(values)...};
    output = FormatTextList(format, list);
}

// a-z become A-Z; every other byte is unchanged.
void MakeUpper(std::string& text);
// A-Z become a-z; every other byte is unchanged.
void MakeLower(std::string& text);
// Removes every occurrence of `c`.
void RemoveChar(std::string& text, char c);
// Replaces the first occurrence of `search` (an empty one is found at the
// start) by `replacement`; unchanged when there is none.
void ReplaceFirst(std::string& text, std::string search, std::string replacement);
// The characters from `position` up to the next `delimiter` (or the end);
// `position` becomes the delimiter's index, or npos when there is none.
// A position beyond the text gives an empty text and npos.
std::string SplitString(std::string text, std::string delimiter, std::size_t& position);
// Cuts the text at its first NUL.
void TruncateAtNul(std::string& text);

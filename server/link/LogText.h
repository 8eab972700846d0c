#pragma once
// Builds the text of one log record: integers in decimal or in lower-case
// hexadecimal without prefix, times in fixed-point notation with four
// decimals, bytes as numbers each followed by a blank. Independent of the
// locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLogText {
public:
    // Written in place of a byte that holds a guard value.
    static constexpr std::string_view kMasked = "*";

    explicit CLogText(bool hex) : hex_(hex) {}

    CLogText& Text(std::string_view text);
    CLogText& Number(std::int64_t value);
    CLogText& Time(double seconds);
    // `count` bytes, each followed by " "; those at `maskFrom` and after
    // are masked.
    CLogText& Bytes(const std::uint8_t* bytes, std::size_t count, std::size_t maskFrom = static_cast<std::size_t>(-1));
    CLogText& Bytes(const std::vector<std::uint8_t>& bytes, std::size_t maskFrom = static_cast<std::size_t>(-1));
    CLogText& EndLine();

    const std::string& Str() const { return text_; }

private:
    bool hex_;
    std::string text_;
};

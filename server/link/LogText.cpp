/*
 * Gathers one record in a single string: each call appends its piece and returns the object, so
 * pieces chain. Both byte forms end in Number, so the base chosen at construction holds for bytes
 * too.
 */
#include "server/link/LogText.h"

#include <charconv>

CLogText& CLogText::Text(std::string_view text)
{
    text_.append(text);
    return *this;
}

CLogText& CLogText::Number(std::int64_t value)
{
    // Room for the longest result, the 20 characters of the lowest 64-bit value in decimal.
    char buffer[24];
    // Hexadecimal shows the 32-bit pattern of a negative value, as the
    // drive's words are 32 bits wide.
    const auto result = hex_ ? std::to_chars(buffer, buffer + sizeof buffer,
                                             value < 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(value))
                                                       : static_cast<std::uint64_t>(value),
                                             16)
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
    return *this;
}

CLogText& CLogText::Time(double seconds)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 4);
    // A value whose fixed form needs more than 64 characters, such as 1e70, adds nothing.
    if (result.ec == std::errc())
        text_.append(buffer, result.ptr);
    return *this;
}

CLogText& CLogText::Bytes(const std::uint8_t* bytes, std::size_t count, std::size_t maskFrom)
{
    // With maskFrom 1 the bytes 10, 20, 30 give "10 * * " in decimal.
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= maskFrom)
            text_.append(kMasked);
        else
            Number(bytes[i]);
        text_.push_back(' ');
    }
    return *this;
}

CLogText& CLogText::Bytes(const std::vector<std::uint8_t>& bytes, std::size_t maskFrom)
{
    return Bytes(bytes.data(), bytes.size(), maskFrom);
}

CLogText& CLogText::EndLine()
{
    text_.push_back('\n');
    return *this;
}

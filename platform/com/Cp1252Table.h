#pragma once
// The Windows-1252 code page, one character at a time: the one table of the system. Bytes
// 0x00..0x7F and 0xA0..0xFF are Latin-1; 0x80..0x9F are below, where the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as
// Windows does, so every byte round-trips. Header-only so that every layer (the COM texts, the
// window layer's strings) converts the same way without linking the COM library.

#include <cstddef>

namespace qvx::com {

inline constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                             0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character of a byte.
constexpr char16_t cp1252ToChar(unsigned char byte)
{
    return (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

// The byte of a character, or -1 when the code page has none (surrogates included).
constexpr int charToCp1252(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch < 0x100))
        return ch;
    for (std::size_t k = 0; k < 32; ++k)
        if (kCp1252High[k] == ch)
            return static_cast<int>(0x80 + k);
    return -1;
}

}  // namespace qvx::com

/*
 * Converts text between UTF-8, UTF-16 and Windows-1252. The plain functions always produce a
 * result, putting a replacement where input cannot be decoded or represented, while the Exact
 * forms return nothing in such cases. Decoding UTF-8 goes through a code point that appendUtf16
 * splits into units; appendUtf8 does the reverse job for the other direction. The UTF-8 Exact
 * forms are built on the plain ones, checking before or after the conversion.
 */
#include "platform/com/TextConversion.h"

#include "platform/com/Cp1252Table.h"

#include <cstdint>

namespace qvx::com {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Picks the shortest form for the code point, six bits per continuation byte. U+20AC falls in the
// three-byte range and becomes E2 82 AC. Surrogate values are encoded like any other number in
// that range.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Above U+FFFF the value less 0x10000 is split into two 10-bit halves: U+1F600 leaves 0xF600,
// giving D83D and DE00.
void appendUtf16(std::u16string& out, std::uint32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        // min is the smallest code point that needs a sequence of this length. It rejects overlong
        // forms: C0 80 decodes to 0, which is below 0x80.
        std::uint32_t cp = 0, min = 0;
        if (b0 < 0x80) {
            out += static_cast<char16_t>(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // The whole sequence must lie inside the text before its bytes are read. E2 82 at the end
        // fails here, as the third byte is missing.
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok || cp < min || cp > 0x10FFFF) {
            // Only the lead byte is consumed, so decoding resumes at the very next byte and a
            // valid character there is not lost. A stray continuation byte then gets a replacement
            // of its own: a cut-off E2 82 gives two.
            out += kReplacement;
            ++i;
            continue;
        }
        appendUtf16(out, cp);  // a three-byte surrogate comes back as that lone surrogate
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a pair back into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The second unit is skipped afterwards.
            appendUtf8(out, 0x10000 + ((std::uint32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char ch : text)
        out += cp1252ToChar(static_cast<unsigned char>(ch));
    return out;
}

std::string utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const int byte = charToCp1252(c);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        // A surrogate pair is one character outside the code page: one '?'.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
        out += '?';
    }
    return out;
}

std::optional<std::string> utf16ToCp1252Exact(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // A negative result means the code page lacks the unit; one such unit refuses the whole
        // text.
        const int byte = charToCp1252(c);
        if (byte < 0)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

std::optional<std::string> utf16ToUtf8Exact(std::u16string_view text)
{
    // Accepts a high surrogate only with a low one right after it, and a low one only as part of
    // such a pair. The conversion starts once the whole text has passed.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000)
                return std::nullopt;
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return std::nullopt;
        }
    }
    return utf16ToUtf8(text);
}

std::optional<std::u16string> utf8ToUtf16Exact(std::string_view text)
{
    // Two surrogates encoded as three bytes each are refused as well: they join into a valid pair,
    // which converts back to four bytes instead of six.
    std::u16string out = utf8ToUtf16(text);
    // Valid UTF-8 without encoded surrogates converts back to the same bytes; anything else
    // went through the replacement character or a lone surrogate.
    if (utf16ToUtf8Exact(out) != std::optional<std::string>(std::string(text)))
        return std::nullopt;
    return out;
}

}  // namespace qvx::com

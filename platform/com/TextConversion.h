#pragma once
// Conversions between the UTF-16 texts of COM and the byte strings of the rest of the system.
// UTF-8 <-> UTF-16 is lossless for every UTF-16 text: a lone surrogate travels as its own
// three-byte sequence (as WTF-8 does). Windows-1252 is the code page of drive and project texts
// (its table: Cp1252Table.h); utf16ToCp1252 makes each character it lacks one '?' (a surrogate
// pair is one character). The Exact forms refuse (nothing) what the target cannot hold: a
// character outside the code page, a lone surrogate, bytes that are not UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace qvx::com {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

std::u16string cp1252ToUtf16(std::string_view text);
std::string utf16ToCp1252(std::u16string_view text);

std::optional<std::string> utf16ToCp1252Exact(std::u16string_view text);
std::optional<std::string> utf16ToUtf8Exact(std::u16string_view text);
std::optional<std::u16string> utf8ToUtf16Exact(std::string_view text);

}  // namespace qvx::com

#pragma once
// GUIDs with the Windows layout, their "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form,
// comparison and hashing. GuidLiteral("{...}") makes a constant at compile time.

#include "platform/com/ComTypes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1)
            return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2)
            return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3)
            return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return a.Data4[i] < b.Data4[i];
        return false;
    }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

namespace qvx::com {
// Parses the braced text form (case-insensitive hex digits); nullopt for anything else.
constexpr std::optional<GUID> parseGuid(std::string_view text)
{
    if (text.size() != 38 || text[0] != '{' || text[37] != '}')
        return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::uint8_t bytes[16] = {};
    std::size_t pos = 1;
    for (int i = 0; i < 16; ++i) {
        if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
            if (text[pos] != '-')
                return std::nullopt;
            ++pos;
        }
        const int hi = digit(text[pos]), lo = digit(text[pos + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    GUID g{};
    g.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}

std::string guidToString(const GUID& g);        // upper-case braced form
std::u16string guidToU16String(const GUID& g);  // the same in UTF-16
}  // namespace qvx::com

consteval GUID GuidLiteral(std::string_view text)
{
    auto g = qvx::com::parseGuid(text);
    if (!g)
        throw "malformed GUID literal";
    return *g;
}

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b)
{
    return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return a == b;
}

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::uint64_t lo = (std::uint64_t{g.Data1} << 32) | (std::uint64_t{g.Data2} << 16) | g.Data3;
        std::uint64_t hi = 0;
        for (int i = 0; i < 8; ++i)
            hi = (hi << 8) | g.Data4[i];
        return std::hash<std::uint64_t>{}(lo * 0x9E3779B97F4A7C15ull ^ hi);
    }
};

// The Windows text functions. Texts are UTF-16.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);  // CO_E_CLASSSTRING when malformed
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);       // E_INVALIDARG when malformed
// Allocates the text with CoTaskMemAlloc; the caller frees it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Writes the braced text and its NUL (39 characters); answers the characters written, or 0 when
// cchMax is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* pguid);

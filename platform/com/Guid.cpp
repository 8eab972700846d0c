/*
 * Converts GUIDs to and from their braced text and makes random ones. Formatting goes through
 * guidToString, then is widened to UTF-16 and copied out by StringFromGUID2, which the allocating
 * functions also use. Parsing goes the other way: parseOleText narrows the text and leaves the
 * form to parseGuid. CLSIDFromString and IIDFromString differ only in the error they answer for
 * malformed text.
 */
#include "platform/com/Guid.h"

#include "platform/com/ComRuntime.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace qvx::com {

std::string guidToString(const GUID& g)
{
    // The text takes 38 characters and a NUL, 39 bytes in all.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

std::u16string guidToU16String(const GUID& g)
{
    const std::string s = guidToString(g);
    // Widening char by char is enough because the text is pure ASCII.
    return std::u16string(s.begin(), s.end());
}

}  // namespace qvx::com

namespace {

// Narrows a text of ASCII characters; anything else cannot be part of a GUID.
std::optional<GUID> parseOleText(LPCOLESTR text)
{
    if (!text)
        return std::nullopt;
    std::string narrow;
    for (const OLECHAR* p = text; *p; ++p) {
        // The length test stops an overlong text early: at most 39 characters are collected, and
        // parseGuid refuses any count but 38.
        if (*p > 0x7F || narrow.size() > 38)
            return std::nullopt;
        narrow += static_cast<char>(*p);
    }
    return qvx::com::parseGuid(narrow);
}

HRESULT allocText(REFGUID g, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    // The buffer has exactly the 39 characters this call asks for, so it cannot answer 0 here.
    StringFromGUID2(g, *out, 39);
    return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    const auto g = parseOleText(lpsz);
    if (!g)
        return CO_E_CLASSSTRING;
    *pclsid = *g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    const auto g = parseOleText(lpsz);
    if (!g)
        return E_INVALIDARG;
    *lpiid = *g;
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    return allocText(rclsid, lplpsz);
}
HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz)
{
    return allocText(riid, lplpsz);
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < 39)
        return 0;
    const std::u16string s = qvx::com::guidToU16String(rguid);
    // The 39th character copied is the terminator that c_str() supplies.
    std::memcpy(lpsz, s.c_str(), 39 * sizeof(OLECHAR));
    return 39;
}

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    // One engine per thread, so concurrent callers share no state and need no lock.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    const std::uint64_t a = engine(), b = engine();
    std::memcpy(pguid, &a, 8);
    std::memcpy(reinterpret_cast<char*>(pguid) + 8, &b, 8);
    // The top four bits become the version, 4: 0xABCD turns into 0x4BCD.
    pguid->Data3 = static_cast<std::uint16_t>((pguid->Data3 & 0x0FFF) | 0x4000);
    // The top two bits become the variant, binary 10: 0xFF turns into 0xBF.
    pguid->Data4[0] = static_cast<std::uint8_t>((pguid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

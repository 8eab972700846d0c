/*
 * Builds, measures and frees length-prefixed UTF-16 strings on the malloc heap. The allocating
 * functions end in allocBytes, which lays out the block; the length and free functions step back
 * from the text pointer through header to reach its start. So a pointer must come from here,
 * unmoved, before it is measured or freed here. Null is accepted there: it measures 0 and frees
 * nothing.
 */
#include "platform/com/Bstr.h"

#include "platform/com/TextConversion.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
constexpr UINT kMaxBytes = 0x7FFFFFF0u;  // keeps the byte length a positive 32-bit value

// b must not be null: the callers test for that first, as there is no prefix to step back to.
std::uint32_t* header(BSTR b)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(b) - kPrefix);
}

// A BSTR of `bytes` bytes, its content copied from src when given, zeros otherwise.
BSTR allocBytes(const void* src, UINT bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    // For the two characters "Hi", bytes is 4 and the block is 4 + 4 + 3 = 11 bytes; the caller
    // gets the address 4 bytes in.
    char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
    if (!block)
        return nullptr;
    const std::uint32_t length = bytes;
    std::memcpy(block, &length, kPrefix);
    char* text = block + kPrefix;
    if (src)
        std::memcpy(text, src, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);  // NUL character even for odd byte lengths
    return reinterpret_cast<BSTR>(text);
}

std::size_t textLength(const OLECHAR* psz)
{
    std::size_t n = 0;
    while (psz[n])
        ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    const std::size_t n = textLength(psz);
    return n > kMaxBytes / 2 ? nullptr : allocBytes(psz, static_cast<UINT>(n * 2));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    // Testing the character count against half the limit keeps ui * 2 from wrapping: 0x80000001
    // would otherwise become 2 bytes.
    return ui > kMaxBytes / 2 ? nullptr : allocBytes(strIn, ui * 2);
}

BSTR SysAllocStringByteLen(const char* psz, UINT len)
{
    return allocBytes(psz, len);
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(header(bstrString));
}

UINT SysStringByteLen(BSTR bstr)
{
    return bstr ? *header(bstr) : 0;
}

UINT SysStringLen(BSTR pbstr)
{
    return SysStringByteLen(pbstr) / 2;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    BSTR fresh = SysAllocStringLen(psz, len);  // psz may point into *pbstr: copy before freeing
    // On failure *pbstr keeps its old text, still owned by the caller.
    if (!fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    if (!psz) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(textLength(psz)));
}

namespace qvx::com {

BSTR allocBstr(std::u16string_view text)
{
    // An empty view gives an allocated BSTR of length 0, not null.
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR bstrFromUtf8(std::string_view text)
{
    return allocBstr(utf8ToUtf16(text));
}

std::string utf8FromBstr(BSTR b)
{
    return utf16ToUtf8(bstrView(b));
}

}  // namespace qvx::com

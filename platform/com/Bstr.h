#pragma once
// BSTR: a UTF-16 text preceded by its 32-bit length in bytes and followed by a NUL character.
// The pointer points at the first character. A null BSTR is an empty text.

#include "platform/com/ComTypes.h"

#include <string>
#include <string_view>

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);  // strIn null: ui uninitialised-free zeros
BSTR SysAllocStringByteLen(const char* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);  // TRUE on success
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);

namespace qvx::com {
// The text of a BSTR (a null BSTR is empty).
inline std::u16string_view bstrView(BSTR b)
{
    return b ? std::u16string_view(b, SysStringLen(b)) : std::u16string_view();
}
BSTR allocBstr(std::u16string_view text);
BSTR bstrFromUtf8(std::string_view text);
std::string utf8FromBstr(BSTR b);
}  // namespace qvx::com

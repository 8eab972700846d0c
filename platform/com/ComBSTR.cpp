/*
 * Moves ownership of one string buffer between wrappers and raw pointers. The assignments and
 * Append build or take the new buffer first and then give it to Attach, which frees the old one,
 * so the source may lie inside the text being replaced.
 */
#include "platform/com/ComBSTR.h"

#include <memory>
#include <utility>

CComBSTR& CComBSTR::operator=(const CComBSTR& other)
{
    if (this != std::addressof(other))
        Attach(other.Copy());
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& other) noexcept
{
    // addressof is needed here: other is not const, so a plain & would call the overload below and
    // free its text.
    if (this != std::addressof(other))
        Attach(other.Detach());
    return *this;
}

CComBSTR& CComBSTR::operator=(const OLECHAR* text)
{
    Attach(SysAllocString(text));
    return *this;
}

BSTR* CComBSTR::operator&() noexcept
{
    Empty();
    return &m_str;
}

BSTR CComBSTR::Copy() const
{
    // Copying by bytes keeps embedded NULs and an odd last byte.
    return m_str ? SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ByteLength()) : nullptr;
}

HRESULT CComBSTR::CopyTo(BSTR* pbstr) const
{
    if (!pbstr)
        return E_POINTER;
    *pbstr = Copy();
    // A null copy is a failure only when m_str was not null.
    return (*pbstr || !m_str) ? S_OK : E_OUTOFMEMORY;
}

void CComBSTR::Attach(BSTR src) noexcept
{
    if (src != m_str)
        SysFreeString(m_str);
    m_str = src;
}

BSTR CComBSTR::Detach() noexcept
{
    return std::exchange(m_str, nullptr);
}

void CComBSTR::Empty() noexcept
{
    SysFreeString(std::exchange(m_str, nullptr));
}

HRESULT CComBSTR::Append(std::u16string_view text)
{
    std::u16string joined(View());
    joined += text;
    BSTR fresh = qvx::com::allocBstr(joined);
    if (!fresh)
        return E_OUTOFMEMORY;
    Attach(fresh);
    return S_OK;
}

/*
 * Holds one string buffer and frees it when the wrapper goes. Constructors and assignments copy a
 * buffer or take it over, while Attach and Detach pass ownership in and out without copying. Null
 * is a valid state that reads as empty text, and it is also what a constructor leaves when its
 * allocation fails.
 */
#pragma once
// CComBSTR: an owned BSTR.

#include "platform/com/Bstr.h"

#include <string>
#include <string_view>

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(const OLECHAR* text) : m_str(SysAllocString(text)) {}
    // A null text with a length gives that many zero characters.
    CComBSTR(UINT length, const OLECHAR* text) : m_str(SysAllocStringLen(text, length)) {}
    explicit CComBSTR(std::u16string_view text) : m_str(qvx::com::allocBstr(text)) {}
    // From UTF-8 text.
    explicit CComBSTR(std::string_view utf8) : m_str(qvx::com::bstrFromUtf8(utf8)) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.Detach()) {}
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(const CComBSTR& other);
    CComBSTR& operator=(CComBSTR&& other) noexcept;
    CComBSTR& operator=(const OLECHAR* text);

    // Lends the pointer: the wrapper still owns it, so the receiver must not free it.
    operator BSTR() const noexcept { return m_str; }
    // For out-parameters; frees what it held first.
    BSTR* operator&() noexcept;

    UINT Length() const noexcept { return SysStringLen(m_str); }
    UINT ByteLength() const noexcept { return SysStringByteLen(m_str); }
    bool IsEmpty() const noexcept { return Length() == 0; }
    BSTR Copy() const;  // a new BSTR with the same bytes (null stays null)
    HRESULT CopyTo(BSTR* pbstr) const;
    void Attach(BSTR src) noexcept;
    BSTR Detach() noexcept;
    void Empty() noexcept;
    HRESULT Append(std::u16string_view text);

    std::u16string_view View() const { return qvx::com::bstrView(m_str); }
    std::string ToUtf8() const { return qvx::com::utf8FromBstr(m_str); }

    // Compares whole characters over the stored length, so null equals an allocated empty string
    // and text after an embedded NUL counts.
    friend bool operator==(const CComBSTR& a, const CComBSTR& b) { return a.View() == b.View(); }

    BSTR m_str = nullptr;
};

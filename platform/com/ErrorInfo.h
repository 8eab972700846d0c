#pragma once
// Error information: a thread's last error description, set by a failing method and taken by
// its caller (SetErrorInfo / GetErrorInfo, one slot per thread).

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

#include <string_view>

inline constexpr IID IID_IErrorInfo = GuidLiteral("{1CF2B120-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ICreateErrorInfo = GuidLiteral("{22F03340-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ISupportErrorInfo = GuidLiteral("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

struct IErrorInfo : IUnknown {
    static constexpr const IID& iid = IID_IErrorInfo;
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr const IID& iid = IID_ICreateErrorInfo;
    virtual HRESULT SetGUID(REFGUID rguid) = 0;
    virtual HRESULT SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
    static constexpr const IID& iid = IID_ISupportErrorInfo;
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the thread's error object (null clears it).
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands over the thread's error object and clears the slot; S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

namespace qvx::com {
// Sets the thread's error object (source: the class's ProgID or name, the interface, the text)
// and answers hr, for `return ReportError(...)` in a failing method.
HRESULT ReportError(std::u16string_view source, REFIID riid, std::u16string_view description, HRESULT hr);
}  // namespace qvx::com

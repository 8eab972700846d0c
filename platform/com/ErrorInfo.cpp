/*
 * Carries an error description from a failing method to its caller through a slot that each thread
 * has for itself. ReportError creates an object, fills it through the writing interface and stores
 * it through the reading one; GetErrorInfo then takes it out, so a report can be collected once.
 * The slot is thread-local, so it needs no lock, and the caller must ask on the thread that
 * reported.
 */
#include "platform/com/ErrorInfo.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

// The error object of SetErrorInfo/GetErrorInfo: filled through ICreateErrorInfo, read
// through IErrorInfo.
class ErrorObject : public qvx::com::ComClass<ErrorObject, IErrorInfo, ICreateErrorInfo> {
public:
    static constexpr bool kAggregatable = false;

    HRESULT GetGUID(GUID* pGUID) override
    {
        if (!pGUID)
            return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return copyOut(m_source, p); }
    HRESULT GetDescription(BSTR* p) override { return copyOut(m_description, p); }
    HRESULT GetHelpFile(BSTR* p) override { return copyOut(m_helpFile, p); }
    HRESULT GetHelpContext(DWORD* p) override
    {
        if (!p)
            return E_INVALIDARG;
        *p = m_helpContext;
        return S_OK;
    }
    HRESULT SetGUID(REFGUID rguid) override
    {
        m_guid = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return assign(m_source, s); }
    HRESULT SetDescription(LPOLESTR s) override { return assign(m_description, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return assign(m_helpFile, s); }
    HRESULT SetHelpContext(DWORD c) override
    {
        m_helpContext = c;
        return S_OK;
    }

private:
    // Each call allocates a fresh BSTR that the caller owns; a null from allocBstr is answered as
    // E_OUTOFMEMORY.
    static HRESULT copyOut(const std::u16string& text, BSTR* p)
    {
        if (!p)
            return E_INVALIDARG;
        *p = qvx::com::allocBstr(text);
        return *p ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT assign(std::u16string& field, LPOLESTR s)
    {
        // A null text empties the field instead of being refused.
        field = s ? s : u"";
        return S_OK;
    }

    GUID m_guid{};
    std::u16string m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

thread_local CComPtr<IErrorInfo> t_errorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    return qvx::com::CreateComObject<ErrorObject>(pperrinfo);
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    t_errorInfo = perrinfo;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = t_errorInfo.Detach();
    // Detach gave the slot's reference to the caller without releasing it, so a second call in a
    // row answers S_FALSE.
    return *pperrinfo ? S_OK : S_FALSE;
}

namespace qvx::com {

HRESULT ReportError(std::u16string_view source, REFIID riid, std::u16string_view description, HRESULT hr)
{
    CComPtr<ICreateErrorInfo> create;
    // When creation fails, the slot keeps what it held and hr is still answered.
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        // The setters take a writable, NUL-terminated pointer, and a string_view promises neither,
        // hence the copies.
        std::u16string src(source), text(description);
        create->SetGUID(riid);
        create->SetSource(src.data());
        create->SetDescription(text.data());
        // Same object, other interface: the slot holds an IErrorInfo, while the setters belong to
        // ICreateErrorInfo.
        CComQIPtr<IErrorInfo> info(create.p);
        SetErrorInfo(0, info);
    }
    return hr;
}

}  // namespace qvx::com

#pragma once
// The exception of the program's side of COM: a failed HRESULT with the interface that answered
// it and the error information the server left (if any).

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

#include <exception>
#include <string>

namespace qvx::com {

class _com_error : public std::exception {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, const IID& iid = IID_NULL);

    HRESULT Error() const noexcept { return m_hr; }
    const IID& InterfaceId() const noexcept { return m_iid; }
    IErrorInfo* ErrorInfo() const noexcept { return m_info; }  // not AddRef'd

    // The server's description when it left one, else the text of the code.
    std::string Description() const;
    // The system text of the code ("Class not registered", ...).
    std::string ErrorMessage() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    HRESULT m_hr;
    CComPtr<IErrorInfo> m_info;
    IID m_iid;
    std::string m_what;
};

// The English text of an HRESULT, or "Unknown error 0x80041234" for codes without one.
std::string HResultMessage(HRESULT hr);

// Throws _com_error for hr, taking the thread's error information.
[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* punk, const IID& riid);
// Throws when hr failed; answers it otherwise.
inline HRESULT ThrowIfFailed(HRESULT hr, const IID& riid = IID_NULL)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, nullptr, riid);
    return hr;
}

}  // namespace qvx::com

using qvx::com::_com_error;
using qvx::com::_com_issue_error;
using qvx::com::_com_issue_errorex;

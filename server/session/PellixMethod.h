#pragma once

// What every IPellix method of CPellix shares (Pellix.cpp and the
// Pellix*.cpp files of its method groups): the boundary no exception
// crosses, the checks of out-parameters and the conversions of codes and
// texts. For the server's own sources only.

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "interfaces/IPellix.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MethodBoundary.h"
#include "platform/com/TextConversion.h"
#include "server/session/PellixText.h"

namespace pellix_method {

inline constexpr const char16_t* kSource = u"QVX_Pellix300.Pellix";

// What leaves a method when an exception reaches its boundary: every method
// of the class runs inside the boundary (MethodBoundary.h), which ends in
// this function, so no exception crosses into the caller. Out of memory is
// E_OUTOFMEMORY, anything else E_FAIL, each with the reason as error
// information.
inline HRESULT FailureFromException() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return qvx::com::ReportError(kSource, IID_IPellix, u"out of memory", E_OUTOFMEMORY);
        } catch (const std::exception& e) {
            return qvx::com::ReportError(kSource, IID_IPellix, qvx::com::utf8ToUtf16(e.what()), E_FAIL);
        }
    } catch (...) {
    }
    return E_FAIL;
}

using Boundary = qvx::com::MethodBoundary<&FailureFromException>;

template <class... P>
bool anyNull(P*... pointers)
{
    return ((pointers == nullptr) || ...);
}

// A parameter code as the store and the manager take it: the caller's 32
// bits unchanged, option bits included.
inline uint32_t Code(LONG parameter)
{
    return static_cast<uint32_t>(parameter);
}

// A drive text as a new BSTR for an out-parameter (null when it fails).
inline HRESULT TextOut(const std::string& text, BSTR* out)
{
    *out = NarrowToWide(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A file or device name as a new BSTR for an out-parameter (null when it
// fails).
inline HRESULT PathOut(const std::string& path, BSTR* out)
{
    bool invalid = false;
    *out = ::PathOut(path, &invalid);
    if (invalid)
        return qvx::com::ReportError(kSource, IID_IPellix, u"the name held is not UTF-8", E_FAIL);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace pellix_method

#pragma once
// The boundary of a server object's methods: no exception crosses into the caller. Each
// server names what an exception that reaches the boundary becomes (`Fail`, called inside the
// catch, so it may rethrow to look at the exception), and its methods then say only what they
// do:
//
//   using Boundary = qvx::com::MethodBoundary<&FailureFromException>;
//   HRESULT C::GetCount(LONG* Count) { return Boundary::Get(Count, [&] { return count_; }); }

#include <utility>

#include "platform/com/ComTypes.h"

namespace qvx::com {

template <HRESULT (*Fail)()>
struct MethodBoundary {
    // What `body` answers, or the failure an exception reaching it stands for.
    template <class Body>
    static HRESULT Guarded(Body&& body) noexcept
    {
        try {
            return body();
        } catch (...) {
            try {
                return Fail();
            } catch (...) {
                return E_FAIL;
            }
        }
    }

    // A method with an out-pointer: a null one is E_POINTER; otherwise what `body` answers.
    template <class T, class Body>
    static HRESULT Guarded(T* out, Body&& body) noexcept
    {
        if (!out)
            return E_POINTER;
        return Guarded(std::forward<Body>(body));
    }

    // A getter: a null out-pointer is E_POINTER; otherwise the value is stored.
    template <class T, class Value>
    static HRESULT Get(T* out, Value&& value) noexcept
    {
        return Guarded(out, [&]() -> HRESULT {
            *out = value();
            return S_OK;
        });
    }

    // A command that answers success once it has run.
    template <class Body>
    static HRESULT Run(Body&& body) noexcept
    {
        return Guarded([&]() -> HRESULT {
            body();
            return S_OK;
        });
    }
};

}  // namespace qvx::com

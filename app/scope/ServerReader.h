/*
 * Wraps a raw IPellix pointer so that callers get plain values and failures become exceptions.
 * Each read obtains the interface through Server() and passes the returned HRESULT to
 * ThrowIfFailed.
 */
#pragma once
// The drive-access server's values as the signal lists read them: a failed
// call throws the program's COM error, which the caller reports.

#include <cstdint>

#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"

namespace kv_scope {

class ServerReader {
public:
    explicit ServerReader(IPellix* pellix) : m_pellix(pellix) {}

    IPellix& Server() const
    {
        // The pointer is checked on use, not in the constructor, so a reader can be made from a
        // null one and throws E_POINTER at its first read.
        if (m_pellix == nullptr)
            qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
        return *m_pellix;
    }
    bool IsAvailable(std::int32_t code) const
    {
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server().IsAvailable(code, &result), IID_IPellix);
        return result != 0;
    }
    std::int32_t Int(std::int32_t code) const
    {
        LONG value = 0;
        PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
        qvx::com::ThrowIfFailed(Server().GetParameterValueInt(code, &value, &error), IID_IPellix);
        return value;
    }
    std::int32_t AnalogInputs() const
    {
        LONG count = 0;
        qvx::com::ThrowIfFailed(Server().GetNumberOfAnalogInputs(&count), IID_IPellix);
        return count;
    }
    std::int32_t AnalogOutputs() const
    {
        LONG count = 0;
        qvx::com::ThrowIfFailed(Server().GetNumberOfAnalogOutputs(&count), IID_IPellix);
        return count;
    }

private:
    // Not owned: no reference is added or released, so the interface must outlive the reader.
    IPellix* m_pellix;
};

}  // namespace kv_scope

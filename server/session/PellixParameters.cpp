// CPellix's methods on the parameter values in the store and on the identity
// blocks. The class, its events and its dispatch table are in Pellix.cpp.

#include "server/session/Pellix.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MethodBoundary.h"
#include "platform/com/SafeArray.h"
#include "platform/com/TextConversion.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/RegistryLinkSettings.h"
#include "server/session/DriveSession.h"
#include "server/session/PdoConfigurationAccess.h"
#include "server/session/PellixMethod.h"
#include "server/session/PellixText.h"
#include "server/store/DriveParameterStore.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

using namespace pellix_method;

// ---------------------------------------------------------------------------
// Parameter values in the store
// ---------------------------------------------------------------------------

// The typed getters leave the caller's variable untouched unless the store
// answers PARAMETER_OK.
HRESULT CPellix::GetParameterValueInt(LONG Parameter, LONG* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        // Taken after the pointer checks, so a refused call never waits for the lock. It is held
        // until the lambda ends, which covers both the store access and the copy to the caller.
        std::lock_guard guard(m_session->ParameterLock());
        // The store works on a local copy, so whatever it writes there on a failed lookup does not
        // reach the caller.
        int32_t value = *Value;
        const int32_t result = m_session->Store().GetParameterValueInt(Code(Parameter), value);
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::GetParameterValueDouble(LONG Parameter, DOUBLE* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        // One lock spans both lookups below, so that no other holder of the parameter lock can
        // change the parameter between the number query and the text query.
        std::lock_guard guard(m_session->ParameterLock());
        CDriveParameterStore& store = m_session->Store();
        double value = *Value;
        int32_t result = store.GetParameterValueDouble(Code(Parameter), value);
        if (result == PARAMETER_OK) {
            *Value = value;
        } else {
            // A text parameter has no double: the answer is OK and the value
            // stays as it was.
            std::string text;
            // The text is only a probe and is thrown away. A text parameter fails the first
            // lookup, passes this one and is answered with PARAMETER_OK. A code that fails both
            // keeps the error of the number lookup, not that of the text lookup.
            if (store.GetParameterString(Code(Parameter), text) == PARAMETER_OK)
                result = PARAMETER_OK;
        }
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueInt(LONG Parameter, LONG Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        // Serialises the write with the other accessors that take the parameter lock. The store's
        // verdict on the value goes to Error, while the HRESULT remains S_OK.
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueInt(Code(Parameter), Value));
        return S_OK;
    });
}

HRESULT CPellix::GetParameterString(LONG Parameter, BSTR* String, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(String, Error))
            return E_POINTER;
        // The text is collected in a local string, which lets the lock end with the inner block,
        // before the BSTR is created. Allocation therefore does not hold up other users of the
        // parameters.
        std::string text;
        int32_t error = 0;
        {
            std::lock_guard guard(m_session->ParameterLock());
            error = m_session->Store().GetParameterString(Code(Parameter), text);
        }
        // Runs even when the store reports an error, so String is always assigned and the caller
        // has to look at Error before using it. If the BSTR cannot be created, String is null,
        // Error gets the zero value and the HRESULT tells the failure.
        const HRESULT hr = TextOut(text, String);
        *Error = SUCCEEDED(hr) ? static_cast<PARAMETER_ERRORS>(error) : PARAMETER_ERRORS{};
        return hr;
    });
}

HRESULT CPellix::SetParameterString(LONG Parameter, BSTR String, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        // The conversion touches no shared state, so it is done before the lock is taken; a
        // refused text leaves without having locked anything.
        const std::optional<std::string> text = DriveTextIn(String);
        if (!text) {
            *Error = PARAMETER_ERRORS{};
            return RefuseText(u"String");
        }
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterString(Code(Parameter), *text));
        return S_OK;
    });
}

// Command is a parameter code like Parameter in the sibling methods and goes through the same
// conversion.
HRESULT CPellix::SetParameterValueDouble(LONG Command, DOUBLE Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueDouble(Code(Command), Value));
        return S_OK;
    });
}

HRESULT CPellix::GetParameterValueFloat(LONG Parameter, FLOAT* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        // The float accessors run without the parameter lock; the store's own
        // lock keeps each call whole.
        float value = *Value;
        const int32_t result = m_session->Store().GetParameterValueFloat(Code(Parameter), value);
        // As in the other typed getters, success alone publishes the value: on an error the
        // caller's float keeps what it held before the call.
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueFloat(LONG Parameter, FLOAT Value, PARAMETER_ERRORS* Error)
{
    // A single store call with nothing to combine, so it follows the float getter in not taking
    // the parameter lock.
    return Boundary::Get(Error, [&] {
        return static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueFloat(Code(Parameter), Value));
    });
}

HRESULT CPellix::GetParameterValueLongLong(LONG Parameter, LONGLONG* Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Value, Error))
            return E_POINTER;
        // The lock makes the 64-bit value and its result code belong to one consistent store state
        // with respect to the other locking accessors.
        std::lock_guard guard(m_session->ParameterLock());
        int64_t value = *Value;
        const int32_t result = m_session->Store().GetParameterValueLongLong(Code(Parameter), value);
        if (result == PARAMETER_OK)
            *Value = value;
        *Error = static_cast<PARAMETER_ERRORS>(result);
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueLongLong(LONG Parameter, LONGLONG Value, PARAMETER_ERRORS* Error)
{
    return Boundary::Guarded(Error, [&]() -> HRESULT {
        std::lock_guard guard(m_session->ParameterLock());
        *Error = static_cast<PARAMETER_ERRORS>(m_session->Store().SetParameterValueLongLong(Code(Parameter), Value));
        return S_OK;
    });
}

HRESULT CPellix::SetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A negative size or a missing array carries no bytes.
        if (Size <= 0 || !ByteArray)
            return S_OK;
        // The cast is sound only because sizes of 0 and below have already left: -1 would
        // otherwise turn into 4294967295 bytes.
        m_session->Store().SetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
        return S_OK;
    });
}

// Nothing tells the caller how many bytes were written, and a call without room also returns S_OK.
// A caller that must tell the difference has to fill its buffer with known content first.
HRESULT CPellix::GetParameterValueByteArray(LONG Parameter, LONG Size, BYTE* ByteArray)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The store writes at most Size bytes; without room nothing is written.
        if (Size <= 0 || !ByteArray)
            return S_OK;
        m_session->Store().GetParameterValueByteArray(Code(Parameter), static_cast<uint32_t>(Size), ByteArray);
        return S_OK;
    });
}

HRESULT CPellix::LoadEpromParametersDefaults()
{
    return Boundary::Run([&] { m_session->Store().LoadEpromParametersDefaults(); });
}

HRESULT CPellix::IsAvailable(LONG Parameter, LONG* Result)
{
    // The answer is the number 1 or 0, not VARIANT_TRUE, which is -1; callers should test for
    // non-zero.
    return Boundary::Get(Result, [&] { return m_session->IsAvailable(Code(Parameter)) ? 1 : 0; });
}

HRESULT CPellix::GetDriveMode(DRIVE_CONTROL_LOOP_MODES* DriveMode)
{
    return Boundary::Guarded(DriveMode, [&]() -> HRESULT {
        // The bits can be set together, so the order of the tests is the rule: 4 wins over 2, and
        // 2 over the rest. Flags of 6 give PositionMode, 3 gives VelocityMode, and 1 or 0 gives
        // TorqueMode.
        const uint32_t flags = m_session->Store().GetDriveModeFlags();
        // Without any of the three bits the store is as newly built: torque.
        if (flags & 4u)
            *DriveMode = PositionMode;
        else if (flags & 2u)
            *DriveMode = VelocityMode;
        else
            *DriveMode = TorqueMode;
        return S_OK;
    });
}

// ---------------------------------------------------------------------------
// Identity blocks
// ---------------------------------------------------------------------------

HRESULT CPellix::GetNumberOfDigitalInputs(LONG* NumberOfDigitalInputs)
{
    // control-board values block
    return Boundary::Get(NumberOfDigitalInputs, [&] { return m_session->GetStoreInt(0x230006); });
}

// The four counts use neighbouring codes, from 0x230006 to 0x230009, in the order digital inputs,
// digital outputs, analog inputs, analog outputs. A wrong last digit would still compile and
// return one of the other counts.
HRESULT CPellix::GetNumberOfDigitalOutputs(LONG* NumberOfDigitalOutputs)
{
    // control-board values block
    return Boundary::Get(NumberOfDigitalOutputs, [&] { return m_session->GetStoreInt(0x230007); });
}

// Like its siblings, this reads the number from the store through the session and hands out no
// PARAMETER_ERRORS, unlike GetParameterValueInt.
HRESULT CPellix::GetNumberOfAnalogInputs(LONG* NumberOfAnalogInputs)
{
    // control-board values block
    return Boundary::Get(NumberOfAnalogInputs, [&] { return m_session->GetStoreInt(0x230008); });
}

HRESULT CPellix::GetNumberOfAnalogOutputs(LONG* NumberOfAnalogOutputs)
{
    // control-board values block
    return Boundary::Get(NumberOfAnalogOutputs, [&] { return m_session->GetStoreInt(0x230009); });
}

// CPellix's methods on PDO configurations and CAN objects. The class, its
// events and its dispatch table are in Pellix.cpp.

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
// PDO configuration and CAN objects
// ---------------------------------------------------------------------------

HRESULT CPellix::GetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        if (!Pdos) {
            *Result = -1;
            return S_OK;
        }
        *Result = CPdoConfigurationAccess(*m_session).GetPdoConfiguration(PdoType, *Pdos);
        return S_OK;
    });
}

HRESULT CPellix::SetPdoConfiguration(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded(Result, [&]() -> HRESULT {
        if (!Pdos) {
            *Result = -1;
            return S_OK;
        }
        *Result = CPdoConfigurationAccess(*m_session).SetPdoConfiguration(PdoType, *Pdos);
        return S_OK;
    });
}

HRESULT CPellix::GetCanObjects(CanObjectTypes ObjectType, UINT* NumberOfCanObjects, CanObject* CanObjects, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A null CanObjects asks for the count only; with an array the count
        // says how many records it holds.
        if (anyNull(NumberOfCanObjects, Result))
            return E_POINTER;
        uint32_t count = *NumberOfCanObjects;
        *Result =
            CPdoConfigurationAccess(*m_session).GetCanObjects(static_cast<uint32_t>(ObjectType), count, CanObjects);
        *NumberOfCanObjects = count;
        return S_OK;
    });
}

// Through IDispatch a PDO configuration is a byte array of its record: the
// address of a mapping array inside it is nothing the boundary could check,
// so a record that carries one is refused.
HRESULT CPellix::GetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (Pdos && Pdos->PdoMappings) {
            if (Result)
                *Result = 0;
            return qvx::com::ReportError(kSource, IID_IPellix, u"PdoMappings cannot cross IDispatch", E_INVALIDARG);
        }
        return GetPdoConfiguration(PdoType, Pdos, Result);
    });
}

HRESULT CPellix::SetPdoConfigurationByDispatch(PdoTypes PdoType, PdoConfiguration* Pdos, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (Pdos && Pdos->PdoMappings) {
            if (Result)
                *Result = 0;
            return qvx::com::ReportError(kSource, IID_IPellix, u"PdoMappings cannot cross IDispatch", E_INVALIDARG);
        }
        return SetPdoConfiguration(PdoType, Pdos, Result);
    });
}

// CPellix's methods on the scope trace and the PVT stream. The class, its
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
// Scope trace
// ---------------------------------------------------------------------------

HRESULT CPellix::ClearTraceData()
{
    return Boundary::Run([&] { m_session->ClearTraceData(); });
}

HRESULT CPellix::SetRollModeBlockSize(LONG Size)
{
    // Size is handed on as it is, without a range check at this level.
    return Boundary::Run([&] { m_session->SetRollModeBlockSize(Size); });
}

// TraceData holds TraceDepth rows of the traced channels; a negative depth
// converts and consumes nothing.
HRESULT CPellix::GetTraceData(LONG TraceDepth, DOUBLE* TraceData)
{
    // TraceData carries no size, so the caller must allocate depth times channels: 100 rows of 4
    // traced channels need 400 doubles. TraceDepth has to match that allocation, because it is
    // what the session works from.
    return Boundary::Guarded(TraceData, [&]() -> HRESULT {
        m_session->GetTraceData(TraceDepth, TraceData);
        return S_OK;
    });
}

HRESULT CPellix::GetTraceDataSize(LONG* TraceSize)
{
    // The size is a snapshot taken by a separate call. Nothing holds the trace still between this
    // call and GetTraceData.
    return Boundary::Get(TraceSize, [&] { return m_session->GetTraceDataSize(); });
}

// ---------------------------------------------------------------------------
// PVT streaming
// ---------------------------------------------------------------------------

HRESULT CPellix::GetStatusOfPvtPointsSent(PVT_STATUS* PvtStatus)
{
    // The session's number is cast to the enumeration without a check, so a value that has no
    // enumerator would reach the caller unchanged.
    return Boundary::Get(PvtStatus, [&] { return static_cast<PVT_STATUS>(m_session->GetStatusOfPvtPointsSent()); });
}

HRESULT CPellix::SendPvtPointsToDrive(PvtDataStruct* PvtDataArray, LONG NumberOfPvtPoints,
                                      PVT_SPOOLER_ERRORS* SpoolerError)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The null check covers the array but not the count: NumberOfPvtPoints is signed and is
        // passed on as given. The caller must make sure that PvtDataArray holds that many points.
        if (anyNull(PvtDataArray, SpoolerError))
            return E_POINTER;
        *SpoolerError =
            static_cast<PVT_SPOOLER_ERRORS>(m_session->SendPvtPointsToDrive(PvtDataArray, NumberOfPvtPoints));
        return S_OK;
    });
}

HRESULT CPellix::ClearPvtBuffer(USHORT InDrive, USHORT InSpooler)
{
    // The two flags are independent, and a non-zero value counts as set: InDrive 2 with InSpooler
    // 0 becomes true and false. With both 0 the session is still called.
    return Boundary::Run([&] { m_session->ClearPvtBuffer(InDrive != 0, InSpooler != 0); });
}

HRESULT CPellix::InitializePvt()
{
    return Boundary::Run([&] { m_session->InitializePvt(); });
}

HRESULT CPellix::GetNumberOfPvtPointsInDrive(LONG* NumberOfPoints, PVT_STATUS* PvtStatus)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(NumberOfPoints, PvtStatus))
            return E_POINTER;
        // The count starts from the caller's value and is written back after the call. If the
        // session does not set it, NumberOfPoints keeps the caller's number, so PvtStatus has to
        // be read before the count is used.
        int32_t count = *NumberOfPoints;
        *PvtStatus = static_cast<PVT_STATUS>(m_session->GetNumberOfPvtPointsInDrive(&count));
        *NumberOfPoints = count;
        return S_OK;
    });
}

HRESULT CPellix::StartPvtMotion(UINT CobId)
{
    // No outcome is returned: S_OK says that the request was made, not that motion has begun.
    // CobId is passed on unchecked.
    return Boundary::Run([&] { m_session->StartPvtMotion(CobId); });
}

HRESULT CPellix::GetNumberOfPointsInPvtSpooler(ULONG* NumberOfPoints)
{
    return Boundary::Get(NumberOfPoints, [&] { return m_session->GetNumberOfPointsInPvtSpooler(); });
}

HRESULT CPellix::GetLastPvtPointSentToDrive(PvtDataStruct* LastPvtPoint)
{
    // The session returns the point by value, so the caller receives a copy that later sends do
    // not change.
    return Boundary::Get(LastPvtPoint, [&] { return m_session->GetLastPvtPointSentToDrive(); });
}

HRESULT CPellix::GetPvtQuickStatus(USHORT* PvtQuickStatus, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(PvtQuickStatus, Result))
            return E_POINTER;
        // In and out like the count in GetNumberOfPvtPointsInDrive: the session starts from the
        // caller's word. The local of type uint16_t is written back whatever Result says, so the
        // caller should initialise PvtQuickStatus.
        uint16_t word = *PvtQuickStatus;
        *Result = m_session->GetPvtQuickStatus(&word);
        *PvtQuickStatus = word;
        return S_OK;
    });
}

HRESULT CPellix::EnablePvtSpooler(USHORT Enable)
{
    // A non-zero Enable, including the 0xFFFF of a VARIANT_TRUE stored in a USHORT, switches the
    // spooler on; 0 switches it off.
    return Boundary::Run([&] { m_session->EnablePvtSpooler(Enable != 0); });
}

HRESULT CPellix::ArmPvtGenerator(PVT_ARM_WARNINGS* PvtArmStatus)
{
    // The warnings come back in PvtArmStatus and do not turn the HRESULT into a failure, so a
    // caller that tests the HRESULT alone misses them.
    return Boundary::Get(PvtArmStatus, [&] { return static_cast<PVT_ARM_WARNINGS>(m_session->ArmPvtGenerator()); });
}

HRESULT CPellix::GetLastPvtPointConsumedByTheDrive(PvtDataStruct* LastPvtPoint)
{
    return Boundary::Get(LastPvtPoint, [&] { return m_session->GetLastPvtPointConsumedByTheDrive(); });
}

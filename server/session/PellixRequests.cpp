// CPellix's methods that send drive requests through the communication
// manager. The class, its events and its dispatch table are in Pellix.cpp.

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
// Drive requests through the communication manager
// ---------------------------------------------------------------------------

HRESULT CPellix::WriteParameterToDrive(LONG Parameter, LONG* Result)
{
    // Guarded gets no pointer here because a null Result is legal. Switching to Boundary::Get
    // would tie the write to an out-parameter that callers may leave out.
    return Boundary::Guarded([&]() -> HRESULT {
        // Result is optional: the write is queued even without it.
        const bool connected = m_session->QueueWrite(Code(Parameter));
        if (Result)
            *Result = connected ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::ReadParameterFromDrive(ULONG Command, LONG* Result)
{
    // The 1 or 0 is QueueRead's answer about queuing. The value read from the drive is not
    // returned by this method, and a 1 does not mean that it has arrived.
    return Boundary::Get(Result, [&] { return m_session->Manager().QueueRead(Command) ? 1 : 0; });
}

HRESULT CPellix::WriteParameterVerifiedToDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // Both pointers are checked before anything is queued. Otherwise a verified write could go
        // out while the caller had no ticket to ask about it.
        if (anyNull(Handle, Result))
            return E_POINTER;
        // The ticket is taken in a local of the session's own type and then copied to Handle. It
        // starts at 0, so Handle is 0 if the session refuses and leaves it alone. The caller
        // passes Handle to MessageVerifiedSentStatus to learn the outcome.
        uint32_t ticket = 0;
        *Result = m_session->QueueVerifiedWrite(Command, &ticket) ? 1 : 0;
        *Handle = ticket;
        return S_OK;
    });
}

HRESULT CPellix::ReadParameterVerifiedFromDrive(ULONG Command, ULONG* Handle, LONG* Result)
{
    // Works as WriteParameterVerifiedToDrive does, with the same ticket rules: check the pointers,
    // queue, then hand out the ticket even when Result is 0.
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Handle, Result))
            return E_POINTER;
        uint32_t ticket = 0;
        *Result = m_session->QueueVerifiedRead(Command, &ticket) ? 1 : 0;
        *Handle = ticket;
        return S_OK;
    });
}

HRESULT CPellix::MessageVerifiedSentStatus(ULONG Handle, ULONG* MessageStatus, ULONG TimeOut, ULONG* Sent)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The two pointers answer differently: a null MessageStatus gives E_INVALIDARG and a null
        // Sent gives E_POINTER. With both null the first check decides, so the answer is
        // E_INVALIDARG. Callers may depend on the codes, so keep the order.
        if (!MessageStatus)
            return E_INVALIDARG;
        if (!Sent)
            return E_POINTER;
        // Sent := 1 once the ticket has its final status (then in MessageStatus);
        // 0 when none came within TimeOut milliseconds or the ticket is unknown.
        // A ticket whose status was taken before gets status 0, as one that
        // never got any.
        int32_t status = 0;
        // This call can hold the caller's thread for up to TimeOut milliseconds. A final status of
        // 3 comes back as MessageStatus 3 and Sent 1, a timeout as 0 and 0. Sent therefore has to
        // be read first, since MessageStatus 0 alone does not tell whether the ticket is finished.
        const bool done = m_session->GetVerifiedMessageStatus(Handle, &status, TimeOut);
        *MessageStatus = done ? static_cast<ULONG>(status) : 0;
        *Sent = done ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::GetConnectionStatus(LONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The check is written out so that null answers E_INVALIDARG, as the null MessageStatus
        // above does, and not the E_POINTER used by most methods here.
        if (!Status)
            return E_INVALIDARG;
        *Status = m_session->IsConnected() ? 1 : 0;
        return S_OK;
    });
}

HRESULT CPellix::AttemptToConnect()
{
    // S_OK does not mean that a connection exists, because the attempt's outcome is not passed on.
    // GetConnectionStatus tells whether the session is connected.
    return Boundary::Run([&] { m_session->AttemptToConnect(); });
}

HRESULT CPellix::ExtendTimeOut()
{
    return Boundary::Run([&] { m_session->Manager().ExtendTimeOut(); });
}

HRESULT CPellix::SetNormalTimeOut()
{
    return Boundary::Run([&] { m_session->Manager().SetNormalTimeOut(); });
}

HRESULT CPellix::SetDriveCommunicationInterface(PELLIX_COMMUNICATION_INTERFACES Interface,
                                                PELLIX_INTERFACE_ERRORS* Error)
{
    return Boundary::Get(Error, [&] {
        return static_cast<PELLIX_INTERFACE_ERRORS>(m_session->SetDriveCommunicationInterface(Interface));
    });
}

HRESULT CPellix::SendWriteMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, ULONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A message without data may pass a null Data: null with length 0 goes through, null with
        // length 8 is E_POINTER. Status is required in both cases.
        if (!Status || (!Data && LengthOfData != 0))
            return E_POINTER;
        *Status = m_session->SendWriteMessage(CobId, Data, LengthOfData);
        return S_OK;
    });
}

HRESULT CPellix::SendReadMessage(ULONG CobId, BYTE* Data, BYTE LengthOfData, LONG* ReceivedByteCount, ULONG* Status)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ReceivedByteCount, Status) || (!Data && LengthOfData != 0))
            return E_POINTER;
        // The count is in and out: the session sees the caller's value and may replace it. The
        // caller must therefore set ReceivedByteCount before the call, and gets its own number
        // back if the session leaves it alone.
        int32_t received = *ReceivedByteCount;
        *Status = m_session->SendReadMessage(CobId, Data, LengthOfData, &received);
        *ReceivedByteCount = received;
        return S_OK;
    });
}

HRESULT CPellix::SendMessageToDrive(LONG Read, BYTE* DataBuffer, UINT DataLength, UINT ResponseLength, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // An empty message is treated like a missing buffer: DataLength 0 gives E_POINTER and
        // leaves Result untouched. Lengths 1 and 2 pass this test and are refused by the range
        // check below, which sets Result to 0.
        if (anyNull(DataBuffer, Result) || DataLength == 0)
            return E_POINTER;
        // No link frames more than five header bytes and 255 words, nor waits
        // for more than its receive buffer; a message needs its third byte.
        constexpr UINT kMaxMessage = 515;
        constexpr UINT kMaxResponse = 512;
        // The message limit is 5 + 255 * 2 = 515 bytes, so 515 passes and 516 is refused.
        // ResponseLength may be anything from 0 to 512. The check stands before the session call
        // so that no length out of range reaches the link.
        if (DataLength < 3 || DataLength > kMaxMessage || ResponseLength > kMaxResponse) {
            *Result = 0;
            return E_INVALIDARG;
        }
        *Result = m_session->SendMessageToDrive(Read != 0, DataBuffer, DataLength, ResponseLength);
        return S_OK;
    });
}

HRESULT CPellix::GetExtendPosition(DOUBLE* ExtendPosition, LONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(ExtendPosition, Result))
            return E_POINTER;
        // ExtendPosition is written whatever Result says. If the session reports a failure without
        // setting the position, the caller sees 0.0, which is also a possible position, so Result
        // has to be checked first.
        double position = 0.0;
        *Result = m_session->GetExtendPosition(&position);
        *ExtendPosition = position;
        return S_OK;
    });
}

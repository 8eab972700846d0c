// CPellix's methods on the auto-commutation record, the drive values, the
// storage areas, user memory and the serial encoder. The class, its events
// and its dispatch table are in Pellix.cpp.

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
// Auto-commutation record and drive values
// ---------------------------------------------------------------------------

HRESULT CPellix::SetAutoCommutationData(VARIANT* AutoCommData)
{
    return Boundary::Guarded(AutoCommData, [&]() -> HRESULT {
        // One form only: a one-dimensional byte array of exactly the record's size.
        if (AutoCommData->vt != (VT_ARRAY | VT_UI1))
            return E_INVALIDARG;
        // The order of these tests matters: rgsabound[0] describes the whole array only once the
        // pointer is known to be non-null and the array to have one dimension. The lower bound is
        // not tested, because the copy starts at the first element whatever its index is.
        SAFEARRAY* array = AutoCommData->parray;
        if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1 ||
            array->rgsabound[0].cElements != sizeof(AutoCommutationData))
            return E_INVALIDARG;
        void* bytes = nullptr;
        // Access locks the array, so its data stays in place during the copy. It is paired with
        // SafeArrayUnaccessData below, without which the caller could not destroy the array.
        if (FAILED(SafeArrayAccessData(array, &bytes)) || !bytes)
            return E_INVALIDARG;
        {
            CDriveParameterStore& store = m_session->Store();
            // The record is replaced as a whole under the store lock, so GetAutoCommutationData,
            // which takes the same lock, cannot return half of an old record and half of a new
            // one. The inner block releases the lock before the array is let go.
            std::lock_guard lock(store.StoreLock());
            std::memcpy(&store.projectAutoCommutation, bytes, sizeof(AutoCommutationData));
        }
        SafeArrayUnaccessData(array);
        return S_OK;
    });
}

HRESULT CPellix::GetAutoCommutationData(VARIANT* AutoCommData)
{
    return Boundary::Guarded(AutoCommData, [&]() -> HRESULT {
        // The vector has one byte per byte of the record and lower bound 0, which is exactly the
        // form SetAutoCommutationData accepts. A record read here can be handed back unchanged.
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, sizeof(AutoCommutationData));
        if (!array)
            return E_OUTOFMEMORY;
        void* bytes = nullptr;
        // Until the array is stored in the VARIANT this method owns it, so a failure here has to
        // destroy it. AutoCommData has not been touched at this point.
        if (FAILED(SafeArrayAccessData(array, &bytes))) {
            SafeArrayDestroy(array);
            return E_OUTOFMEMORY;
        }
        {
            CDriveParameterStore& store = m_session->Store();
            std::lock_guard lock(store.StoreLock());
            std::memcpy(bytes, &store.projectAutoCommutation, sizeof(AutoCommutationData));
        }
        SafeArrayUnaccessData(array);
        // The VARIANT is filled in last, once the copy is complete. VariantInit marks it empty
        // without freeing earlier contents, so the caller must pass one that owns nothing.
        VariantInit(AutoCommData);
        AutoCommData->vt = VT_ARRAY | VT_UI1;
        AutoCommData->parray = array;  // the caller's copy; VariantClear frees it
        return S_OK;
    });
}

HRESULT CPellix::GetDriveValues(VARIANT*)
{
    return Boundary::Guarded([&]() -> HRESULT {
        return E_NOTIMPL;  // not offered; the VARIANT is left as it is
    });
}

// ---------------------------------------------------------------------------
// Storage areas, user memory and serial encoder
// ---------------------------------------------------------------------------

HRESULT CPellix::ReadUserMemoryStorage(UINT StartAdress, UINT NumberOfWords, BYTE* ReadBuffer, UINT* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // ReadBuffer comes without a size of its own. The caller must provide room for
        // NumberOfWords words, since nothing here can compare the two.
        if (anyNull(ReadBuffer, Result))
            return E_POINTER;
        *Result = m_session->ReadUserMemoryStorage(StartAdress, NumberOfWords, ReadBuffer);
        return S_OK;
    });
}

HRESULT CPellix::WriteUserMemoryStorage(UINT StartAddress, UINT NumberOfWords, BYTE* WriteBuffer, UINT* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // The same contract as for reading: WriteBuffer must hold NumberOfWords words, and the
        // session's answer comes back in Result, not in the HRESULT.
        if (anyNull(WriteBuffer, Result))
            return E_POINTER;
        *Result = m_session->WriteUserMemoryStorage(StartAddress, NumberOfWords, WriteBuffer);
        return S_OK;
    });
}

HRESULT CPellix::SerialEncoderAccess(SerialEncoderCommands CommandEnum, ULONG MemoryAddress, USHORT* Buffer,
                                     UINT* BufferSize, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // BufferSize goes to the session as the caller's own pointer, not through a local copy as
        // Length does in GetStorageLength. A change the session makes to it is visible to the
        // caller at once.
        if (anyNull(Buffer, BufferSize, Result))
            return E_POINTER;
        *Result = m_session->SerialEncoderAccess(static_cast<uint32_t>(CommandEnum), MemoryAddress, Buffer, BufferSize);
        return S_OK;
    });
}

HRESULT CPellix::PutStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // Length 0 is let through to the session here, whereas GetStorage refuses it. DataArray
        // must be non-null even then.
        if (anyNull(DataArray, Result))
            return E_POINTER;
        *Result = m_session->PutStorage(StorageType, Length, DataArray);
        return S_OK;
    });
}

HRESULT CPellix::GetStorage(StorageTypes StorageType, ULONG Length, BYTE* DataArray, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        // A read of length 0 is answered like a missing buffer, with E_POINTER and Result left as
        // it was. GetStorageLength can be asked first for the length to allocate.
        if (anyNull(DataArray, Result) || Length == 0)
            return E_POINTER;
        *Result = m_session->GetStorage(StorageType, Length, DataArray);
        return S_OK;
    });
}

HRESULT CPellix::GetStorageLength(StorageTypes StorageType, ULONG* Length, ULONG* Result)
{
    return Boundary::Guarded([&]() -> HRESULT {
        if (anyNull(Length, Result))
            return E_POINTER;
        // Starts at 0 so that Length is defined even when the session sets nothing. Result tells
        // whether the 0 means anything.
        uint32_t length = 0;
        *Result = m_session->GetStorageLength(StorageType, &length);
        *Length = length;
        return S_OK;
    });
}

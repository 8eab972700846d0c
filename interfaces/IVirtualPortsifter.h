#pragma once

// The dual interface of the serial address registry Portsift: one list of
// reserved node keys and one connection counter for every client on the
// machine. After the seven IUnknown and IDispatch entries the table holds
// the four methods in dispid order (1 to 4); every one answers S_OK.

#include "interfaces/Identifiers.h"
#include "platform/com/Dispatch.h"

inline constexpr DISPID DISPID_IsAddressAvailable = 1;
inline constexpr DISPID DISPID_AddAddress = 2;
inline constexpr DISPID DISPID_RemoveAddress = 3;
inline constexpr DISPID DISPID_GetConnectionId = 4;

struct IVirtualPortsifter : IDispatch {
    static constexpr const IID& iid = IID_IVirtualPortsifter;
    using BaseInterface = IDispatch;

    // Result = 0 when another connection has reserved Address, else 1.
    virtual HRESULT IsAddressAvailable(INT Address, INT ConnectionId, INT* Result) = 0;  // 1
    // Appends (Address, ConenctionId) without looking for duplicates.
    virtual HRESULT AddAddress(INT Address, INT ConenctionId) = 0;  // 2
    // Removes the first reservation of Address, whatever its connection.
    virtual HRESULT RemoveAddress(INT Address) = 0;  // 3
    // The next connection id: 1, 2, 3, ... in call order.
    virtual HRESULT GetConnectionId(INT* ConnectionId) = 0;  // 4

protected:
    ~IVirtualPortsifter() = default;
};

#pragma once
// The server side of the interfaces local servers offer: for an interface, the function that
// takes one Invoke's method number and arguments off the wire, calls the object and puts the
// results on the wire.
//
//   IVirtualPortsifter  method 1 IsAddressAvailable  i32 Address, i32 ConnectionId -> i32 Result
//                       method 2 AddAddress          i32 Address, i32 ConnectionId
//                       method 3 RemoveAddress       i32 Address
//                       method 4 GetConnectionId                                   -> i32 ConnectionId
//   ISupportErrorInfo   method 1 InterfaceSupportsErrorInfo  IID
//
// Results travel only when the method succeeded. Arguments that are missing, surplus bytes and
// unknown methods answer RPC_E_INVALID_DATA without calling the object.

#include "platform/com/LocalServerWire.h"
#include "platform/com/Unknown.h"

namespace qvx::com {

using LocalServerStub = HRESULT (*)(IUnknown* itf, std::uint32_t method, wire::Reader& args, wire::Writer& results);

// The stub of an interface, or null when local servers do not offer it.
LocalServerStub FindLocalServerStub(REFIID riid);

}  // namespace qvx::com

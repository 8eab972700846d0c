/*
 * Turns the wire form of a method call into a real call on the object. LocalServerHost looks up
 * the stub by interface id, queries the object for that same interface and passes it in, which is
 * what makes the stubs' downcasts valid. A stub reads its arguments to the end, calls the method,
 * and writes results for the host to send.
 */
#include "platform/com/LocalServerStubs.h"

#include "interfaces/IVirtualPortsifter.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServer.h"

namespace qvx::com {

namespace {

HRESULT PortsifterStub(IUnknown* itf, std::uint32_t method, wire::Reader& args, wire::Writer& results)
{
    auto* target = static_cast<IVirtualPortsifter*>(itf);
    std::int32_t address = 0, connection = 0, out = 0;
    HRESULT hr = S_OK;
    switch (method) {
    case DISPID_IsAddressAvailable:
        if (!args.I32(address) || !args.I32(connection) || !args.AtEnd())
            return RPC_E_INVALID_DATA;
        hr = target->IsAddressAvailable(address, connection, &out);
        break;
    case DISPID_AddAddress:
        if (!args.I32(address) || !args.I32(connection) || !args.AtEnd())
            return RPC_E_INVALID_DATA;
        // No results to send, so the method's HRESULT is the whole answer; the cases that fill out
        // break instead and reach the write below.
        return target->AddAddress(address, connection);
    case DISPID_RemoveAddress:
        if (!args.I32(address) || !args.AtEnd())
            return RPC_E_INVALID_DATA;
        return target->RemoveAddress(address);
    case DISPID_GetConnectionId:
        if (!args.AtEnd())
            return RPC_E_INVALID_DATA;
        hr = target->GetConnectionId(&out);
        break;
    default:
        return RPC_E_INVALID_DATA;
    }
    if (SUCCEEDED(hr))
        results.I32(out);
    return hr;
}

HRESULT SupportErrorInfoStub(IUnknown* itf, std::uint32_t method, wire::Reader& args, wire::Writer&)
{
    GUID riid{};
    if (method != 1 || !args.Guid(riid) || !args.AtEnd())
        return RPC_E_INVALID_DATA;
    // The HRESULT itself carries the reply: S_FALSE, for no, travels as a success code without
    // results.
    return static_cast<ISupportErrorInfo*>(itf)->InterfaceSupportsErrorInfo(riid);
}

}  // namespace

LocalServerStub FindLocalServerStub(REFIID riid)
{
    if (riid == IID_IVirtualPortsifter)
        return &PortsifterStub;
    if (riid == IID_ISupportErrorInfo)
        return &SupportErrorInfoStub;
    return nullptr;
}

}  // namespace qvx::com

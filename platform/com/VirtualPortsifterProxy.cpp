/*
 * Turns calls on a local object into requests to the server and its replies back into HRESULTs and
 * integers. The public methods pack their arguments in declaration order and go through Invoke,
 * which adds the interface and method, sends the request over the shared connection and decodes at
 * most one integer. Release takes its own path, without that header.
 */
#include "platform/com/VirtualPortsifterProxy.h"

#include "platform/com/LocalServer.h"

namespace qvx::com {

const DispatchTable& CVirtualPortsifterProxy::DispatchMap()
{
    using D = DispatchBuilder<CVirtualPortsifterProxy>;
    // Built on the first call and shared by all proxies; the names in each entry stand in the
    // order of the method's parameters.
    static const DispatchTable table{
        D::Method<&CVirtualPortsifterProxy::IsAddressAvailable, D::Retval>(
            "IsAddressAvailable", DISPID_IsAddressAvailable, {"Address", "ConnectionId", "Result"}, {},
            "method IsAddressAvailable"),
        D::Method<&CVirtualPortsifterProxy::AddAddress>("AddAddress", DISPID_AddAddress, {"Address", "ConenctionId"},
                                                        {}, "method AddAddress"),
        D::Method<&CVirtualPortsifterProxy::RemoveAddress>("RemoveAddress", DISPID_RemoveAddress, {"Address"}, {},
                                                           "method RemoveAddress"),
        D::Method<&CVirtualPortsifterProxy::GetConnectionId, D::Retval>("GetConnectionId", DISPID_GetConnectionId,
                                                                        {"ConnectionId"}, {}, "method GetConnectionId"),
    };
    return table;
}

HRESULT CVirtualPortsifterProxy::Invoke(REFIID riid, std::uint32_t method, wire::Writer& arguments, INT* result)
{
    wire::Writer request;
    // RemoveAddress(7) goes out as IID_IVirtualPortsifter, DISPID_RemoveAddress, 7.
    request.Guid(riid);
    request.U32(method);
    request.Append(arguments);
    std::vector<std::uint8_t> results;
    const HRESULT hr = m_connection->Call(wire::kInvoke, m_object, request, results);
    // Without a result pointer the reply's bytes are not looked at, and the HRESULT alone is the
    // answer.
    if (FAILED(hr) || !result)
        return hr;
    wire::Reader in(results);
    std::int32_t value = 0;
    // The reply must be exactly one 32-bit integer. A short or longer one fails here, before
    // *result is written, so the caller's value stays as it was.
    if (!in.I32(value) || !in.AtEnd())
        return RPC_E_INVALID_DATA;
    *result = value;
    return hr;
}

HRESULT CVirtualPortsifterProxy::IsAddressAvailable(INT Address, INT ConnectionId, INT* Result)
{
    // Checked before sending, because Invoke takes a null result to mean that no value is
    // expected.
    if (!Result)
        return E_POINTER;
    wire::Writer arguments;
    arguments.I32(Address);
    arguments.I32(ConnectionId);
    return Invoke(IID_IVirtualPortsifter, DISPID_IsAddressAvailable, arguments, Result);
}

HRESULT CVirtualPortsifterProxy::AddAddress(INT Address, INT ConenctionId)
{
    wire::Writer arguments;
    arguments.I32(Address);
    arguments.I32(ConenctionId);
    return Invoke(IID_IVirtualPortsifter, DISPID_AddAddress, arguments, nullptr);
}

HRESULT CVirtualPortsifterProxy::RemoveAddress(INT Address)
{
    wire::Writer arguments;
    arguments.I32(Address);
    return Invoke(IID_IVirtualPortsifter, DISPID_RemoveAddress, arguments, nullptr);
}

HRESULT CVirtualPortsifterProxy::GetConnectionId(INT* ConnectionId)
{
    if (!ConnectionId)
        return E_POINTER;
    wire::Writer arguments;
    return Invoke(IID_IVirtualPortsifter, DISPID_GetConnectionId, arguments, ConnectionId);
}

HRESULT CVirtualPortsifterProxy::InterfaceSupportsErrorInfo(REFIID riid)
{
    wire::Writer arguments;
    arguments.Guid(riid);
    // The answer is the HRESULT itself, so no result is asked for.
    return Invoke(IID_ISupportErrorInfo, 1, arguments, nullptr);
}

void CVirtualPortsifterProxy::FinalRelease()
{
    wire::Writer none;
    // A server that is already gone has released the object with the connection.
    m_connection->Call(wire::kRelease, m_object, none);
}

}  // namespace qvx::com

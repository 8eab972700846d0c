/*
 * Carries class-factory calls over a connection to a server and wraps the object number that comes
 * back in a local proxy. CreateInstance hands that number to CreateLocalProxy, which must then
 * either pass it to a proxy or send a release for it, so that the server does not keep an object
 * nobody can reach.
 */
#include "platform/com/ClassFactoryProxy.h"

#include "platform/com/LocalServer.h"
#include "platform/com/VirtualPortsifterProxy.h"

namespace qvx::com {

HRESULT CreateLocalProxy(const std::shared_ptr<LocalServerConnection>& connection, std::uint32_t object, REFIID riid,
                         void** ppv)
{
    *ppv = nullptr;
    // The one interface local servers offer decides the proxy; its object answers the
    // interfaces the proxy has.
    wire::Writer asked;
    asked.Guid(IID_IVirtualPortsifter);
    HRESULT hr = connection->Call(wire::kQueryInterface, object, asked);
    if (SUCCEEDED(hr)) {
        IUnknown* proxy = nullptr;
        hr = CreateComObject<CVirtualPortsifterProxy>(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&proxy),
                                                      connection, object);
        if (FAILED(hr)) {
            connection->Call(wire::kRelease, object, wire::Writer{});
            return hr;
        }
        // From here the proxy owns the server's object.
        hr = proxy->QueryInterface(riid, ppv);
        // Drops the creation reference: the caller's own from QueryInterface remains or, when riid
        // was refused, the proxy goes with it.
        proxy->Release();
        return hr;
    }
    connection->Call(wire::kRelease, object, wire::Writer{});
    // A lost connection is reported as such; other failures, whatever their code, become
    // E_NOINTERFACE.
    return hr == RPC_E_DISCONNECTED ? hr : E_NOINTERFACE;
}

HRESULT CClassFactoryProxy::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    wire::Writer arguments;
    arguments.Guid(riid);
    std::vector<std::uint8_t> results;
    const HRESULT hr = m_connection->Call(wire::kCreateInstance, 0, arguments, results);
    if (FAILED(hr))
        return hr;
    wire::Reader in(results);
    std::uint32_t object = 0;
    // The results must be exactly one non-zero number; 0 is the target that calls to the class
    // object itself use.
    if (!in.U32(object) || !in.AtEnd() || object == 0)
        return RPC_E_INVALID_DATA;
    return CreateLocalProxy(m_connection, object, riid, ppvObject);
}

HRESULT CClassFactoryProxy::LockServer(BOOL fLock)
{
    wire::Writer arguments;
    arguments.I32(fLock ? 1 : 0);
    return m_connection->Call(wire::kLockServer, 0, arguments);
}

}  // namespace qvx::com

#pragma once
// A client's stand-in for the class object of a local server: CreateInstance makes the object
// on the server and answers a proxy for it; LockServer holds the server as the client asks.
// Local objects cannot be aggregated across the process boundary.

#include "platform/com/ComObject.h"
#include "platform/com/LocalServerConnection.h"

namespace qvx::com {

class CClassFactoryProxy : public ComClass<CClassFactoryProxy, IClassFactory> {
public:
    static constexpr bool kAggregatable = false;
    explicit CClassFactoryProxy(std::shared_ptr<LocalServerConnection> connection) : m_connection(std::move(connection))
    {
    }

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

private:
    std::shared_ptr<LocalServerConnection> m_connection;
};

// A proxy of the server's object `object` answering riid; the server's object is released
// when no proxy can be made for it.
HRESULT CreateLocalProxy(const std::shared_ptr<LocalServerConnection>& connection, std::uint32_t object, REFIID riid,
                         void** ppv);

}  // namespace qvx::com

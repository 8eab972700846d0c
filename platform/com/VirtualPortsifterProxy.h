#pragma once
// A client's stand-in for an IVirtualPortsifter object of the local server: each method is one
// call on the connection (LocalServerStubs.h has the arguments). IDispatch is answered here,
// by dispid and by name, from the proxy's own table; ISupportErrorInfo goes to the server.
// The server's object is released when the proxy's last reference goes.

#include "interfaces/IVirtualPortsifter.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/LocalServerConnection.h"

namespace qvx::com {

class CVirtualPortsifterProxy
    : public ComClass<CVirtualPortsifterProxy, IDispatchImpl<CVirtualPortsifterProxy, IVirtualPortsifter>,
                      ISupportErrorInfo> {
public:
    static constexpr bool kAggregatable = false;
    CVirtualPortsifterProxy(std::shared_ptr<LocalServerConnection> connection, std::uint32_t object)
        : m_connection(std::move(connection)),
          m_object(object)
    {
    }

    static const DispatchTable& DispatchMap();

    HRESULT IsAddressAvailable(INT Address, INT ConnectionId, INT* Result) override;
    HRESULT AddAddress(INT Address, INT ConenctionId) override;
    HRESULT RemoveAddress(INT Address) override;
    HRESULT GetConnectionId(INT* ConnectionId) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    void FinalRelease() override;

private:
    HRESULT Invoke(REFIID riid, std::uint32_t method, wire::Writer& arguments, INT* result);

    std::shared_ptr<LocalServerConnection> m_connection;
    std::uint32_t m_object;
};

}  // namespace qvx::com

/*
 * Declares an enumerator that owns a vector of sink and cookie pairs and a cursor into it, so the
 * sinks stay referenced while the enumerator lives.
 */
#pragma once
// An enumerator over a snapshot of a connection point's connections.

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionInterfaces.h"

#include <vector>

namespace qvx::com {

class EnumConnections : public ComClass<EnumConnections, IEnumConnections> {
public:
    static constexpr bool kAggregatable = false;
    struct Connection {
        CComPtr<IUnknown> sink;
        DWORD cookie;
    };
    // position must lie between 0 and connections.size(), since Skip computes size minus position
    // in unsigned arithmetic.
    EnumConnections(std::vector<Connection> connections, std::size_t position = 0)
        : m_connections(std::move(connections)),
          m_position(position)
    {
    }

    HRESULT Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) override;
    HRESULT Skip(ULONG cConnections) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnections** ppEnum) override;

private:
    std::vector<Connection> m_connections;
    std::size_t m_position;
};

}  // namespace qvx::com

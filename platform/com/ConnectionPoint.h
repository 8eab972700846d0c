#pragma once
// One outgoing interface of an object: sinks connect with Advise (receiving a cookie) and leave
// with Unadvise. The connection point lives inside its container object and shares its
// reference count. Firing copies the sink list under the lock, holds a reference to each sink
// while calling it and never calls a sink under the lock, so a sink may unadvise itself or
// others (or advise new ones) from inside the call.
//
//   class CWidget : public ComClass<CWidget, IWidget, IConnectionPointContainer> {
//     ConnectionPoint m_events{*this, DIID_IWidgetEvents};
//     HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
//       return ConnectionPoint::Find({&m_events}, riid, pp);
//     }
//     void Ping(LONG code) { m_events.FireDispatch(1, code); }
//   };

#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionInterfaces.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"

#include <initializer_list>
#include <mutex>
#include <vector>

namespace qvx::com {

class ConnectionPoint : public IConnectionPoint {
public:
    // maxConnections 0 = no limit (beyond it Advise answers CONNECT_E_ADVISELIMIT).
    ConnectionPoint(IConnectionPointContainer& container, const IID& eventIid, std::size_t maxConnections = 0);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return m_container.AddRef(); }
    ULONG Release() override { return m_container.Release(); }

    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    const IID& EventIid() const { return m_eventIid; }
    std::size_t ConnectionCount() const;

    // The connected sinks (as the event interface), each AddRef'd, in the order they connected.
    std::vector<CComPtr<IUnknown>> Sinks() const;
    // Calls f(sink) for every sink connected when firing starts.
    template <class F>
    void ForEachSink(F&& f) const
    {
        for (const auto& sink : Sinks())
            f(sink.p);
    }
    // Invokes dispid on every sink of a dispinterface with the arguments given first-to-last.
    template <class... A>
    void FireDispatch(DISPID dispid, A... args) const
    {
        ForEachSink([&](IUnknown* sink) { InvokeMethod(static_cast<IDispatch*>(sink), dispid, nullptr, args...); });
    }

    // FindConnectionPoint over a container's connection points.
    static HRESULT Find(std::initializer_list<ConnectionPoint*> points, REFIID riid, IConnectionPoint** ppCP);
    // EnumConnectionPoints over a container's connection points, in the order given.
    static HRESULT Enumerate(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** ppEnum);

private:
    struct Connection {
        IUnknown* sink;  // holds a reference
        DWORD cookie;
    };
    IConnectionPointContainer& m_container;
    const IID m_eventIid;
    const std::size_t m_maxConnections;
    mutable std::mutex m_mutex;
    std::vector<Connection> m_connections;
    DWORD m_nextCookie = 1;
};

}  // namespace qvx::com

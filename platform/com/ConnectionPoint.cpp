/*
 * Keeps the list of connected sinks for one event interface and hands out copies of it for firing
 * and enumeration. Advise stores a sink with a reference and a cookie, and Unadvise finds it by
 * that cookie and drops the reference. m_mutex guards the list and the cookie counter. References
 * to the point itself count on the container, so a client holding only a connection point keeps
 * the whole object alive.
 */
#include "platform/com/ConnectionPoint.h"

#include "platform/com/EnumConnectionPoints.h"
#include "platform/com/EnumConnections.h"

#include <algorithm>

namespace qvx::com {

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, const IID& eventIid, std::size_t maxConnections)
    : m_container(container),
      m_eventIid(eventIid),
      m_maxConnections(maxConnections)
{
}

ConnectionPoint::~ConnectionPoint()
{
    // Drops the references of sinks that are still connected when the container goes away.
    for (const Connection& c : m_connections)
        c.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown is answered with the point itself, not the container: the two share a count but
    // have separate COM identities.
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = m_eventIid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    *ppCPC = &m_container;
    m_container.AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    // The query runs before the lock is taken, as it calls into the sink's code. It also supplies
    // the reference the list will own, on a pointer to the event interface; FireDispatch relies on
    // that when it casts the sink.
    IUnknown* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(m_eventIid, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    std::unique_lock lock(m_mutex);
    // With a limit of 1 the first sink passes (0 >= 1 is false) and the second is refused. The
    // refused sink is released after unlocking, since that may run its destructor.
    if (m_maxConnections && m_connections.size() >= m_maxConnections) {
        lock.unlock();
        sink->Release();
        return CONNECT_E_ADVISELIMIT;
    }
    // Cookies count up from 1, so the 0 written to *pdwCookie at the start does not look like a
    // fresh connection.
    const DWORD cookie = m_nextCookie++;
    m_connections.push_back({sink, cookie});
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie)
{
    IUnknown* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_connections.begin(), m_connections.end(),
                               [&](const Connection& c) { return c.cookie == dwCookie; });
        if (it == m_connections.end())
            return CONNECT_E_NOCONNECTION;
        // The list's reference moves to this local, so erasing the entry does not release the
        // sink.
        sink = it->sink;
        m_connections.erase(it);
    }
    sink->Release();  // outside the lock: the sink's destructor may call back
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    // The enumerator gets its own referenced copy, so a later Advise or Unadvise does not change
    // what it lists.
    std::vector<qvx::com::EnumConnections::Connection> snapshot;
    {
        std::lock_guard lock(m_mutex);
        for (const Connection& c : m_connections)
            snapshot.push_back({CComPtr<IUnknown>(c.sink), c.cookie});
    }
    return CreateComObject<qvx::com::EnumConnections>(ppEnum, std::move(snapshot));
}

std::size_t ConnectionPoint::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}

std::vector<CComPtr<IUnknown>> ConnectionPoint::Sinks() const
{
    std::vector<CComPtr<IUnknown>> sinks;
    std::lock_guard lock(m_mutex);
    sinks.reserve(m_connections.size());
    // Each CComPtr adds a reference, so a sink that is unadvised while events are being fired
    // stays alive until the returned list is gone.
    for (const Connection& c : m_connections)
        sinks.emplace_back(c.sink);
    return sinks;
}

HRESULT ConnectionPoint::Find(std::initializer_list<ConnectionPoint*> points, REFIID riid, IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    // The first point with a matching event interface wins, and the caller gets a reference that
    // counts on the container.
    for (ConnectionPoint* point : points) {
        if (point->EventIid() == riid) {
            *ppCP = point;
            point->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::Enumerate(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    std::vector<CComPtr<IConnectionPoint>> held;
    held.reserve(points.size());
    // Each entry adds one reference to the container: three points held here keep it alive with
    // three counts.
    for (ConnectionPoint* point : points)
        held.emplace_back(point);
    return CreateComObject<EnumConnectionPoints>(ppEnum, std::move(held));
}

}  // namespace qvx::com

/*
 * Hands out sink and cookie pairs from a stored vector, with one cursor shared by Next, Skip,
 * Reset and Clone.
 */
#include "platform/com/EnumConnections.h"

namespace qvx::com {

HRESULT EnumConnections::Next(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched)
{
    if (!rgcd || (cConnections > 1 && !pcFetched))
        return E_POINTER;
    ULONG fetched = 0;
    while (fetched < cConnections && m_position < m_connections.size()) {
        const Connection& c = m_connections[m_position++];
        rgcd[fetched].pUnk = c.sink;
        // A null sink still fills its entry and counts as fetched; a real one gets a reference
        // that the caller must release.
        if (c.sink)
            c.sink->AddRef();
        rgcd[fetched].dwCookie = c.cookie;
        ++fetched;
    }
    if (pcFetched)
        *pcFetched = fetched;
    // Running out is no error: asked for 4 with 2 left, the call fills 2 entries and answers
    // S_FALSE.
    return fetched == cConnections ? S_OK : S_FALSE;
}

HRESULT EnumConnections::Skip(ULONG cConnections)
{
    const std::size_t left = m_connections.size() - m_position;
    m_position += std::min<std::size_t>(left, cConnections);
    return cConnections <= left ? S_OK : S_FALSE;
}

HRESULT EnumConnections::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT EnumConnections::Clone(IEnumConnections** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    return CreateComObject<EnumConnections>(ppEnum, m_connections, m_position);
}

}  // namespace qvx::com

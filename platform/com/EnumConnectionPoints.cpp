/*
 * Steps through a stored vector of connection points with one cursor, which Next and Skip advance,
 * Reset rewinds and Clone passes to the new enumerator.
 */
#include "platform/com/EnumConnectionPoints.h"

#include <algorithm>

namespace qvx::com {

HRESULT EnumConnectionPoints::Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched)
{
    if (!ppCP || (cConnections > 1 && !pcFetched))
        return E_POINTER;
    ULONG fetched = 0;
    while (fetched < cConnections && m_position < m_points.size()) {
        IConnectionPoint* point = m_points[m_position++];
        // This reference belongs to the caller, who must release it; the vector keeps its own.
        point->AddRef();
        ppCP[fetched++] = point;
    }
    if (pcFetched)
        *pcFetched = fetched;
    return fetched == cConnections ? S_OK : S_FALSE;
}

HRESULT EnumConnectionPoints::Skip(ULONG cConnections)
{
    const std::size_t left = m_points.size() - m_position;
    // Clamped to the end: with 5 points at position 3, Skip(4) moves to 5 and answers S_FALSE.
    m_position += std::min<std::size_t>(left, cConnections);
    return cConnections <= left ? S_OK : S_FALSE;
}

HRESULT EnumConnectionPoints::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT EnumConnectionPoints::Clone(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    return CreateComObject<EnumConnectionPoints>(ppEnum, m_points, m_position);
}

}  // namespace qvx::com

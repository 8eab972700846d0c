/*
 * Declares an enumerator whose vector is set at construction and left unchanged by its methods;
 * only the cursor moves, and Clone passes both on to a new object.
 */
#pragma once
// An enumerator over a container's connection points (each held by a reference).

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionInterfaces.h"

#include <vector>

namespace qvx::com {

class EnumConnectionPoints : public ComClass<EnumConnectionPoints, IEnumConnectionPoints> {
public:
    static constexpr bool kAggregatable = false;
    // position may equal points.size(), which means already at the end, but must not exceed it, as
    // Skip subtracts it unsigned.
    EnumConnectionPoints(std::vector<CComPtr<IConnectionPoint>> points, std::size_t position = 0)
        : m_points(std::move(points)),
          m_position(position)
    {
    }

    HRESULT Next(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) override;
    HRESULT Skip(ULONG cConnections) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumConnectionPoints** ppEnum) override;

private:
    std::vector<CComPtr<IConnectionPoint>> m_points;
    std::size_t m_position;
};

}  // namespace qvx::com

#include "app/model/motion/Index.h"

#include <cmath>
#include <initializer_list>

namespace qvx_drive {

bool Index::IsValid() const
{
    if (m_indexType < kAbsolute || m_indexType > kRegistration)
        return false;
    if (!std::isfinite(m_data.position))
        return false;
    for (double value : {m_data.velocity, m_data.acceleration, m_data.deceleration}) {
        if (!std::isfinite(value) || value <= 0.0)
            return false;
    }
    return true;
}

void Index::Assign(const Move& other)
{
    if (const auto* index = dynamic_cast<const Index*>(&other)) {
        if (index != this)
            m_data = index->m_data;
    }
}

}  // namespace qvx_drive

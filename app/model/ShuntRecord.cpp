/*
 * Reads and writes single ratings by index, with the bounds tested before the cast to unsigned, so
 * a negative index never reaches the array.
 */
#include "app/model/ShuntRecord.h"

#include <cstddef>

namespace qvx_drive {

double ShuntRecord::GetValue(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_values.size()))
        return 0;
    return m_values[static_cast<std::size_t>(index)];
}

void ShuntRecord::SetValue(int index, double value)
{
    if (index < 0 || index >= static_cast<int>(m_values.size()))
        return;
    m_values[static_cast<std::size_t>(index)] = value;
}

}  // namespace qvx_drive

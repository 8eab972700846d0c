/*
 * Equality for the constant-value calculation; an action of another type fails the cast and
 * compares unequal.
 */
#include "app/model/motion/RegUnary.h"

namespace qvx_drive {

bool RegUnary::Equals(const Action& other) const
{
    const auto* unary = dynamic_cast<const RegUnary*>(&other);
    return unary != nullptr && CalculationEqual(*unary) && m_value == unary->m_value;
}

}  // namespace qvx_drive

/*
 * Extends the operator comparison with the flag word, after checking that the other operator is a
 * modification too.
 */
#include "app/model/motion/BitSetModify.h"

namespace qvx_drive {

bool BitSetModify::Equals(const BitSetOperator& other) const
{
    const auto* modify = dynamic_cast<const BitSetModify*>(&other);
    return modify != nullptr && BitSetOperator::Equals(other) && GetFlagWord() == modify->GetFlagWord();
}

}  // namespace qvx_drive

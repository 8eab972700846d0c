/*
 * Extends the operator comparison with the flag word; the qualified base call avoids dispatching
 * back into this override.
 */
#include "app/model/motion/DataModify.h"

namespace qvx_drive {

bool DataModify::Equals(const DataOperator& other) const
{
    const auto* modify = dynamic_cast<const DataModify*>(&other);
    return modify != nullptr && DataOperator::Equals(other) && GetFlagWord() == modify->GetFlagWord();
}

}  // namespace qvx_drive

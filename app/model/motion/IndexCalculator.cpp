/*
 * Gives index calculators typed access to their move, the dwell at the end of a profile and a type
 * check that is false for null.
 */
#include "app/model/motion/IndexCalculator.h"

#include "app/model/motion/Index.h"

namespace kv_ii {

qvx_drive::Index* IndexCalculator::GetIndex() const
{
    return dynamic_cast<qvx_drive::Index*>(m_move);
}

void IndexCalculator::AppendDwell(qvx_path::KnotList& list) const
{
    const qvx_drive::Index* index = GetIndex();
    if (list.IsEmpty() || index == nullptr)
        return;
    // The copied knot differs only in time, so a profile ending at 2.0 with a dwell of 0.5 holds
    // its last state until 2.5.
    list.AppendCopy().time += index->GetDwell();
}

bool IndexCalculator::IsIndexOfType(const qvx_drive::Move* move, uint32_t type)
{
    const auto* index = dynamic_cast<const qvx_drive::Index*>(move);
    return index != nullptr && index->GetMoveKind() == qvx_drive::Move::kIndexMove && index->GetIndexType() == type;
}

}  // namespace kv_ii

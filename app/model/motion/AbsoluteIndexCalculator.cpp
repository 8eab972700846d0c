/*
 * Turns an absolute index into a motion profile by placing a start knot, letting a solver append
 * the path to the target, and adding the dwell.
 */
#include "app/model/motion/AbsoluteIndexCalculator.h"

#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/PathSolver.h"

namespace kv_ii {

bool AbsoluteIndexCalculator::Accepts(const qvx_drive::Move* move) const
{
    return IsIndexOfType(move, qvx_drive::Index::kAbsolute) && dynamic_cast<const qvx_drive::AbsoluteIndex*>(move);
}

bool AbsoluteIndexCalculator::Prepare()
{
    return m_move != nullptr && m_move->IsValid();
}

bool AbsoluteIndexCalculator::Calculate()
{
    // Clearing first means a rejected move leaves an empty profile, not the previous one.
    m_profile.Clear();
    const auto* move = dynamic_cast<const qvx_drive::AbsoluteIndex*>(m_move);
    if (move == nullptr || !move->IsValid())
        return false;
    const qvx_drive::AbsoluteIndex& index = *move;
    std::unique_ptr<qvx_path::PathSolver> solver = CreateProfileSolver(index);
    // The path starts at rest at time 0 from the display value, so display value 20 and position
    // 100 give a move of 80 units.
    m_profile.Push({0.0, index.GetDisplayValue(), 0.0, 0.0});
    const bool moved = solver->MoveTo(m_profile, index.GetPosition());
    if (moved)
        AppendDwell(m_profile);
    return moved;
}

}  // namespace kv_ii

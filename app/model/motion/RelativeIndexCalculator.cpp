/*
 * Turns a valid relative index into a single motion profile, rebuilt by each Calculate.
 */
#include "app/model/motion/RelativeIndexCalculator.h"

#include "app/model/motion/PathSolver.h"
#include "app/model/motion/RelativeIndex.h"

namespace kv_ii {

bool RelativeIndexCalculator::Accepts(const qvx_drive::Move* move) const
{
    return IsIndexOfType(move, qvx_drive::Index::kRelative) && dynamic_cast<const qvx_drive::RelativeIndex*>(move);
}

bool RelativeIndexCalculator::Prepare()
{
    return m_move != nullptr && m_move->IsValid();
}

bool RelativeIndexCalculator::Calculate()
{
    m_profile.Clear();
    const auto* move = dynamic_cast<const qvx_drive::RelativeIndex*>(m_move);
    // Checked again here, so the result does not depend on Prepare having run.
    if (move == nullptr || !move->IsValid())
        return false;
    const qvx_drive::RelativeIndex& index = *move;
    std::unique_ptr<qvx_path::PathSolver> solver = CreateProfileSolver(index);
    // The solver goes on from the list's last knot, so one at rest must be there first.
    m_profile.Push({0.0, 0.0, 0.0, 0.0});
    const bool moved = solver->MoveTo(m_profile, index.GetDistance());
    if (moved)
        AppendDwell(m_profile);
    return moved;
}

}  // namespace kv_ii

/*
 * Holds a step's move either owned or by reference, with both setters going through Replace so
 * that ownership changes in one place.
 */
#include "app/model/motion/MoveStep.h"

#include <utility>

namespace qvx_drive {

MoveStep::~MoveStep()
{
    if (m_owned)
        delete m_move;
}

bool MoveStep::Equals(const Step& other) const
{
    if (!Step::Equals(other))
        return false;
    const auto* step = dynamic_cast<const MoveStep*>(&other);
    const Move* theirs = step != nullptr ? step->m_move : nullptr;
    if (!m_move || !theirs)
        return !m_move && !theirs;
    return m_move->Equals(*theirs);
}

void MoveStep::SetMove(std::unique_ptr<Move> move)
{
    Replace(move.release(), true);
}

void MoveStep::SetMoveRef(Move* move)
{
    Replace(move, move != nullptr && move == m_move && m_owned);
}

std::unique_ptr<Move> MoveStep::ReleaseMove()
{
    if (!m_owned)
        return nullptr;
    m_owned = false;
    // Clearing the pointer along with the flag leaves the step without a move, so its destructor
    // can't delete what the caller now owns.
    return std::unique_ptr<Move>(std::exchange(m_move, nullptr));
}

void MoveStep::Replace(Move* move, bool owned)
{
    // Setting the same move again must not delete it, since it is stored again just below.
    if (m_owned && m_move != move)
        delete m_move;
    m_move = move;
    m_owned = owned && move != nullptr;
}

}  // namespace qvx_drive

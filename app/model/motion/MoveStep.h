#pragma once

#include "app/model/motion/Move.h"
#include "app/model/motion/Step.h"

#include <memory>

namespace qvx_drive {

// A step that carries one move and owns it.
class MoveStep : public Step {
public:
    static constexpr int kMoveKind = 2;

    explicit MoveStep(int kind = kMoveKind) : Step(kind) {}

    // Replaces the move (the old one is deleted).
    void SetMove(std::unique_ptr<Move> move) { m_move = std::move(move); }
    Move* GetMove() const { return m_move.get(); }

private:
    std::unique_ptr<Move> m_move;
};

}  // namespace qvx_drive

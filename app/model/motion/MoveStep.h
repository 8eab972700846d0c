#pragma once

#include "app/model/motion/Move.h"
#include "app/model/motion/Step.h"

#include <memory>

namespace qvx_drive {

// A step that runs one move. It owns a move it was given with SetMove; a
// program step that names an index of area 0 holds that index by reference
// (SetMoveRef) and never deletes it.
class MoveStep : public Step {
public:
    static constexpr uint32_t kMoveKind = qvx_drive::kMoveKind;

    MoveStep() : Step(kMoveKind) {}
    ~MoveStep() override;

    // Same kinds, and both moves absent or equal.
    bool Equals(const Step& other) const override;

    // Holds the move and owns it; the old move is deleted when it was owned
    // and is another one.
    void SetMove(std::unique_ptr<Move> move);
    // Holds the move by reference; the old move is deleted when it was
    // owned and is another one. A move the step owns already stays owned,
    // since nobody else would delete it.
    void SetMoveRef(Move* move);
    Move* GetMove() const { return m_move; }
    // Hands an owned move over to the caller; null (and the step unchanged)
    // when the step holds its move by reference.
    std::unique_ptr<Move> ReleaseMove();
    bool OwnsMove() const { return m_owned; }

private:
    void Replace(Move* move, bool owned);

    Move* m_move = nullptr;
    bool m_owned = false;
};

}  // namespace qvx_drive

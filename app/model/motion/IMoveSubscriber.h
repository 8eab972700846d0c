#pragma once

namespace qvx_drive {
class Move;
}

namespace kv_ii {

class MoveSource;

// Hears of the move a source currently publishes (null: none selected).
// Never owns the move.
class IMoveSubscriber {
public:
    virtual void Update(MoveSource* source, qvx_drive::Move* move) = 0;

protected:
    ~IMoveSubscriber() = default;
};

}  // namespace kv_ii

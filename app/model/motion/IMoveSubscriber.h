#pragma once

namespace kv_ii {

class Move;
class MoveSource;

// Hears of the move a source currently publishes (null: none selected).
// Never owns the move.
class IMoveSubscriber {
public:
    virtual void Update(MoveSource* source, Move* move) = 0;

protected:
    ~IMoveSubscriber() = default;
};

}  // namespace kv_ii

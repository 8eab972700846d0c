#pragma once

namespace qvx_drive {

// One move of a motion program. Only what the drive commanders use is here
// so far: whether a move can be sent and taking another move's values; the
// move kinds with their data and encodings are not built yet.
class Move {
public:
    Move() = default;
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;
    virtual ~Move() = default;

    virtual bool IsValid() const = 0;
    // Takes the values of a move of the same kind; another kind changes
    // nothing.
    virtual void Assign(const Move& other) = 0;
};

}  // namespace qvx_drive

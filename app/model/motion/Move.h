#pragma once

#include <cstdint>

namespace qvx_drive {

// One motion in drive units: an index (a point-to-point move of one of four
// types) or a jog. The kind and number decide which moves compare or copy.
class Move {
public:
    static constexpr uint32_t kIndexMove = 1;
    static constexpr uint32_t kJogMove = 2;

    Move(uint32_t moveKind, int32_t number) : m_moveKind(moveKind), m_number(number) {}
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;
    virtual ~Move() = default;

    // True for a move of the same kind and number.
    virtual bool Equals(const Move& other) const;
    // Takes the number of a move of the same kind; another kind changes
    // nothing.
    virtual void Assign(const Move& other);
    // Whether the move is complete enough to be sent to the drive.
    virtual bool IsValid() const = 0;

    uint32_t GetMoveKind() const { return m_moveKind; }
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }

private:
    uint32_t m_moveKind;
    int32_t m_number;
};

}  // namespace qvx_drive

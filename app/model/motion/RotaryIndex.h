#pragma once

#include "app/model/motion/Index.h"

namespace qvx_drive {

// An index to a position on a rotary axis, reached in a chosen direction.
// It shares the relative index's layout: a position where the relative one
// keeps its distance, a direction where it keeps its option word, compared
// and copied alike.
class RotaryIndex : public Index {
public:
    static constexpr uint16_t kPositive = 1;
    static constexpr uint16_t kShortestWay = 2;
    static constexpr uint16_t kNegative = 3;
    static constexpr uint16_t kCurrent = 4;

    explicit RotaryIndex(int32_t number) : Index(kRotary, number) {}

    bool Equals(const Move& other) const override;
    void Assign(const Move& other) override;
    bool IsValid() const override;

    double GetPosition() const { return m_position; }
    void SetPosition(double position) { m_position = position; }
    uint16_t GetDirection() const { return m_direction; }
    void SetDirection(uint16_t direction) { m_direction = direction; }

private:
    double m_position = 0.0;
    uint16_t m_direction = kPositive;
};

}  // namespace qvx_drive

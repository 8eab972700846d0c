#pragma once

#include "app/model/motion/Index.h"

namespace qvx_drive {

// An index by a distance from where the axis stands.
class RelativeIndex : public Index {
public:
    explicit RelativeIndex(int32_t number) : Index(kRelative, number) {}

    bool Equals(const Move& other) const override;
    void Assign(const Move& other) override;
    // A distance other than 0 and the index rule.
    bool IsValid() const override;

    double GetDistance() const { return m_distance; }
    void SetDistance(double distance) { m_distance = distance; }
    // Carried in word 1 of the move's program record.
    uint16_t GetRelativeOption() const { return m_option; }
    void SetRelativeOption(uint16_t option) { m_option = option; }

private:
    double m_distance = 0.0;
    uint16_t m_option = 0;
};

}  // namespace qvx_drive

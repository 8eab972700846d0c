#pragma once

#include "app/model/motion/Index.h"

namespace qvx_drive {

// An index to a target position in drive units.
class AbsoluteIndex : public Index {
public:
    explicit AbsoluteIndex(int32_t number) : Index(kAbsolute, number) {}

    bool Equals(const Move& other) const override;
    void Assign(const Move& other) override;
    bool IsValid() const override;

    double GetPosition() const { return m_position; }
    void SetPosition(double position) { m_position = position; }
    // Shown only; kept with the index texts.
    double GetDisplayValue() const { return m_displayValue; }
    void SetDisplayValue(double value) { m_displayValue = value; }

private:
    double m_position = 0.0;
    double m_displayValue = 0.0;
};

}  // namespace qvx_drive

#pragma once

#include "app/model/motion/DynMove.h"

#include <array>

namespace qvx_drive {

// A jog: runs at one of up to four speeds (the first speed count of them)
// with the move's ramps. Jogs are edited and run by the jog panes and are
// never part of the program.
class Jog : public DynMove {
public:
    static constexpr uint32_t kSpeedSlots = 4;

    explicit Jog(int32_t number) : DynMove(kJogMove, number) {}

    bool Equals(const Move& other) const override;
    // Takes only the number and dynamics of another jog.
    void Assign(const Move& other) override;
    // A counted speed above 0 and both ramps above 0; the velocity is not
    // required.
    bool IsValid() const override;

    // 0 above slot 3.
    double GetSpeed(uint32_t slot) const { return slot < kSpeedSlots ? m_speeds[slot] : 0.0; }
    // Refuses a slot above 3.
    bool SetSpeed(uint32_t slot, double speed);
    uint32_t GetSpeedCount() const { return m_speedCount; }
    // Refuses a count above the four slots.
    bool SetSpeedCount(uint32_t count);
    double GetExtraValue() const { return m_extraValue; }
    void SetExtraValue(double value) { m_extraValue = value; }

private:
    std::array<double, kSpeedSlots> m_speeds{};
    uint32_t m_speedCount = 2;
    double m_extraValue = 0.0;
};

}  // namespace qvx_drive

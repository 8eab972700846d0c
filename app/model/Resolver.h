#pragma once

#include "app/model/Feedback.h"

#include <array>
#include <cstdint>

namespace qvx_drive {

// A resolver: 2 to the selected bit width, times the multiplier, counts per
// unit for lines, velocity and position alike.
class Resolver : public Feedback {
public:
    Resolver() : Feedback(kDeviceMotorFeedback, kFeedbackResolver) {}

    // Only from another resolver: the feedback values and every resolver
    // field.
    void CopyFeedback(const Feedback& other) override;
    // The feedback values and the fields the drive holds for a resolver
    // (wiring polarity, resolution selection, bit widths, multiplier), so
    // that a change of any of them alone is written and can be reverted.
    bool EqualsFeedback(const Feedback& other) const override;
    double GetLinesPerUnit() const override { return GetCounts(); }
    double GetVelocityCountsPerUnit() const override { return GetCounts(); }
    double GetPositionCountsPerUnit() const override { return GetCounts(); }

    // 0 or 1 (others are ignored); the resolution becomes the counts of that
    // setting.
    void SelectResolution(int32_t selection);
    int32_t GetSelectedResolution() const { return m_selectedResolution; }
    // Setting 0 or 1 (others are ignored).
    void SetBitWidth(int32_t setting, int32_t bits);
    int32_t GetBitWidth(int32_t setting) const;
    void SetMultiplier(int32_t multiplier);
    int32_t GetMultiplier() const { return m_multiplier; }
    int32_t GetWiringPolarity() const { return m_wiringPolarity; }
    void SetWiringPolarity(int32_t polarity) { m_wiringPolarity = polarity; }
    double GetSetting1() const { return m_setting1; }
    void SetSetting1(double value) { m_setting1 = value; }
    double GetSetting2() const { return m_setting2; }
    void SetSetting2(double value) { m_setting2 = value; }
    double GetSetting3() const { return m_setting3; }
    void SetSetting3(double value) { m_setting3 = value; }

private:
    double GetCounts() const;

    double m_setting1 = 5000.0;
    double m_setting2 = 4.0;
    int32_t m_wiringPolarity = 1;
    double m_setting3 = 0.5;
    int32_t m_selectedResolution = 0;
    std::array<int32_t, 2> m_bitWidths{12, 14};
    int32_t m_multiplier = 1;
};

}  // namespace qvx_drive

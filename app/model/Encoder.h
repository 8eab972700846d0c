#pragma once

#include "app/model/Feedback.h"

#include <cstdint>

namespace qvx_drive {

// An incremental encoder: four counts per line, optionally interpolated by a
// power of two, and an index pulse when the index count is not 0.
class Encoder : public Feedback {
public:
    Encoder(int32_t kind, int32_t type) : Feedback(kind, type) {}

    // Marks the index input of the encoder's own input used exactly while the
    // index count is not 0.
    void UpdateUsedSignals() override;
    // Only between encoders of one type: the feedback values and the five
    // encoder fields.
    void CopyFeedback(const Feedback& other) override;
    bool EqualsFeedback(const Feedback& other) const override;
    // Lines x 4.
    double GetVelocityCountsPerUnit() const override;
    // Velocity counts x 2 to the interpolation shift.
    double GetPositionCountsPerUnit() const override;

    int32_t GetPolarity() const { return m_polarity; }
    void SetPolarity(int32_t polarity) { m_polarity = polarity; }
    int32_t GetSpare() const { return m_spare; }
    // 0 to 16 are kept, anything else stores 0.
    void SetInterpolationShift(int32_t shift);
    int32_t GetInterpolationShift() const { return m_interpolationShift; }
    void SetStepsPerSinePeriod(int32_t steps) { m_stepsPerSinePeriod = steps; }
    int32_t GetStepsPerSinePeriod() const { return m_stepsPerSinePeriod; }
    // A negative count stores 1.
    void SetIndexCount(int32_t count) { m_indexCount = count < 0 ? 1 : count; }
    int32_t GetIndexCount() const { return m_indexCount; }

private:
    int32_t m_polarity = 1;
    int32_t m_spare = 0;
    int32_t m_interpolationShift = 0;
    int32_t m_stepsPerSinePeriod = 0;
    int32_t m_indexCount = 0;
};

}  // namespace qvx_drive

#pragma once

#include "app/model/Feedback.h"

#include <array>
#include <cstdint>

namespace qvx_drive {

// A digital absolute (serial) encoder. Its position word has two parts, 0 the
// position within one revolution and 1 the turns, each with its bits in the
// data format, a flag and its resolution bits (never more than the format
// bits).
class DigitalAbsoluteEncoder : public Feedback {
public:
    explicit DigitalAbsoluteEncoder(int32_t type) : Feedback(kDeviceMotorFeedback, type) {}

    // Only from a type 3 encoder: the feedback values and every field.
    void CopyFeedback(const Feedback& other) override;
    // Only with a type 3 partner: the feedback values and every field.
    bool EqualsFeedback(const Feedback& other) const override;
    // 2 to the resolution bits of part 0.
    double GetLinesPerUnit() const override;
    // Position counts scaled down by 2 to the interpolation shift.
    double GetVelocityCountsPerUnit() const override;
    // Resolution x 4.
    double GetPositionCountsPerUnit() const override;

    // Parts 0 and 1; other parts are ignored and read 0.
    // Also lowers the part's resolution bits to `bits` when they are larger.
    void SetFormatBits(int32_t part, int32_t bits);
    int32_t GetFormatBits(int32_t part) const;
    void SetFormatFlag(int32_t part, int32_t flag);
    int32_t GetFormatFlag(int32_t part) const;
    // Also raises the part's format bits to `bits` when they are smaller.
    void SetResolutionBits(int32_t part, int32_t bits);
    int32_t GetResolutionBits(int32_t part) const;
    // -13 to 16 are kept, anything else stores 0.
    void SetInterpolationShift(int32_t shift);
    int32_t GetInterpolationShift() const { return m_interpolationShift; }

private:
    static bool IsPart(int32_t part) { return part == 0 || part == 1; }

    std::array<int32_t, 2> m_formatBits{0, 0};
    std::array<int32_t, 2> m_formatFlags{1, 1};
    std::array<int32_t, 2> m_resolutionBits{0, 0};
    int32_t m_interpolationShift = 0;
};

}  // namespace qvx_drive

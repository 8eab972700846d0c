#pragma once

#include "app/model/RecordFields.h"

#include <cmath>
#include <tuple>

namespace qvx_drive {

// One bi-quad filter section: gain, denominator and numerator coefficients
// and the step of the drive's coefficient format (set by every read; it
// takes no part in equality).
class BiquadFilter {
public:
    BiquadFilter() = default;
    BiquadFilter(const BiquadFilter&) = delete;
    BiquadFilter& operator=(const BiquadFilter&) = delete;

    bool Equals(const BiquadFilter& other) const;
    void CopyFrom(const BiquadFilter& other);

    double GetK() const { return m_k; }
    void SetK(double value) { m_k = value; }
    double GetA1() const { return m_a1; }
    void SetA1(double value) { m_a1 = value; }
    double GetA2() const { return m_a2; }
    void SetA2(double value) { m_a2 = value; }
    double GetB0() const { return m_b0; }
    void SetB0(double value) { m_b0 = value; }
    double GetB1() const { return m_b1; }
    void SetB1(double value) { m_b1 = value; }
    double GetB2() const { return m_b2; }
    void SetB2(double value) { m_b2 = value; }
    double GetResolution() const { return m_resolution; }
    void SetResolution(double value) { m_resolution = value; }

    // The numerator sum is not zero within half a format step.
    bool HasValidNumerator() const { return std::fabs(m_b0 + m_b1 + m_b2) > m_resolution / 2; }
    // The denominator sum is not +1 or -1 within half a format step.
    bool HasValidDenominator() const { return std::fabs(1 - std::fabs(m_a1 + m_a2)) > m_resolution / 2; }

private:
    static constexpr auto Compared()
    {
        return std::tuple{&BiquadFilter::m_k,  &BiquadFilter::m_a1, &BiquadFilter::m_a2,
                          &BiquadFilter::m_b0, &BiquadFilter::m_b1, &BiquadFilter::m_b2};
    }

    double m_k = 1.0;
    double m_a1 = 0.0;
    double m_a2 = 0.0;
    double m_b0 = 1.0;
    double m_b1 = 0.0;
    double m_b2 = 0.0;
    double m_resolution = 0.0;
};

inline bool BiquadFilter::Equals(const BiquadFilter& other) const
{
    return RecordEquals(*this, other, Compared());
}

inline void BiquadFilter::CopyFrom(const BiquadFilter& other)
{
    RecordCopy(*this, other, Compared());
    m_resolution = other.m_resolution;
}

}  // namespace qvx_drive

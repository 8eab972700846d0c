#pragma once

#include "app/model/Calibration.h"

namespace qvx_drive {

// A ratio of counts: forward, x input counts per output counts.
class Gearing : public Calibration {
public:
    Gearing();

    bool Equals(const Calibration& other) const override;
    void CopyFrom(const Calibration& other) override;
    double Apply(double value, int direction) const override;

    double GetInputCounts() const { return m_inputCounts; }
    void SetInputCounts(double counts) { m_inputCounts = counts; }
    double GetOutputCounts() const { return m_outputCounts; }
    void SetOutputCounts(double counts) { m_outputCounts = counts; }

private:
    double m_inputCounts;
    double m_outputCounts;
};

}  // namespace qvx_drive

/*
 * Stores four independent rates, one for each pairing of target sign and change sign, and plugs
 * into the common limiter interface, so code holding a CommandLimiter can compare and copy it.
 */
#pragma once

#include "app/model/CommandLimiter.h"

namespace qvx_drive {

// Limits the rate of change of a velocity command, split by the sign of the
// target and of the change.
class VelocityFDLimiter : public CommandLimiter {
public:
    // CopyFrom trusts this kind before it casts, so no other limiter class may pass the same value
    // to the base.
    VelocityFDLimiter() : CommandLimiter(kLimiterVelocityFD) {}

    bool Equals(const CommandLimiter& other) const override;
    void CopyFrom(const CommandLimiter& other) override;

    double GetPositiveTargetPositiveChange() const { return m_positiveTargetPositiveChange; }
    void SetPositiveTargetPositiveChange(double value) { m_positiveTargetPositiveChange = value; }
    double GetPositiveTargetNegativeChange() const { return m_positiveTargetNegativeChange; }
    void SetPositiveTargetNegativeChange(double value) { m_positiveTargetNegativeChange = value; }
    double GetNegativeTargetPositiveChange() const { return m_negativeTargetPositiveChange; }
    void SetNegativeTargetPositiveChange(double value) { m_negativeTargetPositiveChange = value; }
    double GetNegativeTargetNegativeChange() const { return m_negativeTargetNegativeChange; }
    void SetNegativeTargetNegativeChange(double value) { m_negativeTargetNegativeChange = value; }

private:
    // The setters store values as given, without checking sign or range. A NaN in one of them
    // makes Equals false even against itself.
    double m_positiveTargetPositiveChange = 0;
    double m_positiveTargetNegativeChange = 0;
    double m_negativeTargetPositiveChange = 0;
    double m_negativeTargetNegativeChange = 0;
};

}  // namespace qvx_drive

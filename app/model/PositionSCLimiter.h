/*
 * Stores the velocity, acceleration and deceleration limits of a position command, all 0 at first
 * and set without range checks. Equals and CopyFrom accept any CommandLimiter, so callers can
 * handle limiters through the base class.
 */
#pragma once

#include "app/model/CommandLimiter.h"

namespace qvx_drive {

// The S-curve limits of a position command.
class PositionSCLimiter : public CommandLimiter {
public:
    // This kind is what CopyFrom matches against before it casts the other limiter to this class.
    PositionSCLimiter() : CommandLimiter(kLimiterPositionSC) {}

    bool Equals(const CommandLimiter& other) const override;
    void CopyFrom(const CommandLimiter& other) override;

    double GetMaxVelocity() const { return m_maxVelocity; }
    void SetMaxVelocity(double value) { m_maxVelocity = value; }
    double GetMaxAcceleration() const { return m_maxAcceleration; }
    void SetMaxAcceleration(double value) { m_maxAcceleration = value; }
    double GetMaxDeceleration() const { return m_maxDeceleration; }
    void SetMaxDeceleration(double value) { m_maxDeceleration = value; }

private:
    double m_maxVelocity = 0;
    double m_maxAcceleration = 0;
    double m_maxDeceleration = 0;
};

}  // namespace qvx_drive

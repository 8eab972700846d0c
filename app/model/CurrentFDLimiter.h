#pragma once

#include "app/model/CommandLimiter.h"

namespace qvx_drive {

// Limits the rate of change of a current command, per direction of change.
class CurrentFDLimiter : public CommandLimiter {
public:
    CurrentFDLimiter() : CommandLimiter(kLimiterCurrentFD) {}

    bool Equals(const CommandLimiter& other) const override;
    void CopyFrom(const CommandLimiter& other) override;

    double GetPositiveChangeLimit() const { return m_positiveChangeLimit; }
    void SetPositiveChangeLimit(double value) { m_positiveChangeLimit = value; }
    double GetNegativeChangeLimit() const { return m_negativeChangeLimit; }
    void SetNegativeChangeLimit(double value) { m_negativeChangeLimit = value; }

private:
    double m_positiveChangeLimit = 0;
    double m_negativeChangeLimit = 0;
};

}  // namespace qvx_drive

#pragma once

#include "app/model/motion/WaitLimiter.h"

namespace qvx_drive {

// Waits for a time: the time-out pair holds it (SetTimeout).
class WaitTime : public WaitLimiter {
public:
    WaitTime() : WaitLimiter(kWaitTimeKind) {}

    // The shared part and the time.
    bool Equals(const Action& other) const override;
    // The option flag or a time above 0.
    bool IsValid() const override;
    // Enables the time, with 0.
    void ClearConditionValue() override { SetTimeout(0.0); }
};

}  // namespace qvx_drive

#pragma once

#include "app/model/motion/Test.h"

namespace qvx_drive {

// A wait that may give up after a time-out (in seconds); the outcome is
// what happens then.
class WaitLimiter : public Test {
public:
    bool IsTimeoutEnabled() const { return m_timeoutEnabled; }
    double GetTimeout() const { return m_timeout; }
    // Enables the time-out with the time.
    void SetTimeout(double seconds);
    // Disables it, with the time 0.
    void ClearTimeout();

protected:
    explicit WaitLimiter(uint32_t kind) : Test(kind, kEnd) {}
    bool TimeoutEqual(const WaitLimiter& other) const;
    // Disabled, or enabled with a time above 0.
    bool TimeoutValid() const;

private:
    bool m_timeoutEnabled = false;
    double m_timeout = 0.0;
};

}  // namespace qvx_drive

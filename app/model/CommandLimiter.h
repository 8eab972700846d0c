#pragma once

#include <cstdint>

namespace qvx_drive {

enum CommandLimiterKind : int32_t {
    kLimiterCurrentFD = 0,   // first-difference rate limit of a current command
    kLimiterVelocityFD = 1,  // first-difference rate limit of a velocity command
    kLimiterPositionSC = 2,  // S-curve limits of a position command
};

// The command profiler's limits that a command configuration carries. The
// values start at 0; the drive's values are read into them before use.
class CommandLimiter {
public:
    CommandLimiter(const CommandLimiter&) = delete;
    CommandLimiter& operator=(const CommandLimiter&) = delete;
    virtual ~CommandLimiter() = default;

    int32_t GetKind() const { return m_kind; }

    // The base compares the kinds; each kind adds its values.
    virtual bool Equals(const CommandLimiter& other) const;
    // Copies the values from a limiter of the same kind; nothing otherwise.
    virtual void CopyFrom(const CommandLimiter& other);

protected:
    explicit CommandLimiter(int32_t kind) : m_kind(kind) {}

private:
    int32_t m_kind;
};

}  // namespace qvx_drive

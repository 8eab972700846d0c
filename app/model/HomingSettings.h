#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The homing procedure: the method (index pulse, home switch edge, limit
// switch and final direction, which together are the drive's method
// number), the home position, the two search speeds and the acceleration.
class HomingSettings {
public:
    // One row of the method table: the method number and its four parts.
    struct Method {
        int32_t number;
        bool usesIndexPulse;
        int32_t homeSwitchEdge;  // 0 none, 1 or 2
        int32_t limitSwitch;     // 0 none, 1 positive, 2 negative
        int32_t finalDirection;  // 0 none, 1 positive, 2 negative
    };
    static constexpr int kMethodCount = 31;
    // The methods in their stored order.
    static const Method* GetMethodTable();

    HomingSettings() = default;
    HomingSettings(const HomingSettings&) = delete;
    HomingSettings& operator=(const HomingSettings&) = delete;

    bool Equals(const HomingSettings& other) const;
    void CopyFrom(const HomingSettings& other);

    // Fills the four method parts from the table; an unknown number
    // changes nothing.
    void SetMethodNumber(int32_t number);
    // The number of the row matching all four parts; -1 when none does.
    int32_t GetMethodNumber() const;

    bool GetUsesIndexPulse() const { return m_usesIndexPulse; }
    void SetUsesIndexPulse(bool value) { m_usesIndexPulse = value; }
    int32_t GetHomeSwitchEdge() const { return m_homeSwitchEdge; }
    void SetHomeSwitchEdge(int32_t value) { m_homeSwitchEdge = value; }
    int32_t GetLimitSwitch() const { return m_limitSwitch; }
    void SetLimitSwitch(int32_t value) { m_limitSwitch = value; }
    int32_t GetFinalDirection() const { return m_finalDirection; }
    void SetFinalDirection(int32_t value) { m_finalDirection = value; }
    double GetHomePosition() const { return m_homePosition; }
    void SetHomePosition(double value) { m_homePosition = value; }
    double GetSwitchSearchSpeed() const { return m_switchSearchSpeed; }
    void SetSwitchSearchSpeed(double value) { m_switchSearchSpeed = value; }
    double GetZeroSearchSpeed() const { return m_zeroSearchSpeed; }
    void SetZeroSearchSpeed(double value) { m_zeroSearchSpeed = value; }
    double GetHomingAcceleration() const { return m_homingAcceleration; }
    void SetHomingAcceleration(double value) { m_homingAcceleration = value; }

private:
    static constexpr auto Fields()
    {
        return std::tuple{&HomingSettings::m_usesIndexPulse,  &HomingSettings::m_homeSwitchEdge,
                          &HomingSettings::m_limitSwitch,     &HomingSettings::m_finalDirection,
                          &HomingSettings::m_homePosition,    &HomingSettings::m_switchSearchSpeed,
                          &HomingSettings::m_zeroSearchSpeed, &HomingSettings::m_homingAcceleration};
    }

    bool m_usesIndexPulse = false;
    int32_t m_homeSwitchEdge = 0;
    int32_t m_limitSwitch = 0;
    int32_t m_finalDirection = 0;
    double m_homePosition = 0.0;
    double m_switchSearchSpeed = 0.0;
    double m_zeroSearchSpeed = 0.0;
    double m_homingAcceleration = 0.0;
};

inline bool HomingSettings::Equals(const HomingSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void HomingSettings::CopyFrom(const HomingSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive

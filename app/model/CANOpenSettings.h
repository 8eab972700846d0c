/*
 * Stores the CANopen values as given, with no range checks in the setters. One field list drives
 * both comparison and copying, while the automatic recovery flag is handled apart from it. Two
 * settings objects can therefore compare equal and still differ in that flag.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The CANopen settings: the initial mode of operation, the cyclic period,
// node guarding and the option bits.
class CANOpenSettings {
public:
    CANOpenSettings() = default;
    // Copy construction and assignment are deleted, so values move between objects only through
    // CopyFrom.
    CANOpenSettings(const CANOpenSettings&) = delete;
    CANOpenSettings& operator=(const CANOpenSettings&) = delete;

    // Every field but AutomaticRecovery.
    bool Equals(const CANOpenSettings& other) const;
    // Every field.
    void CopyFrom(const CANOpenSettings& other);

    int32_t GetInitialMode() const { return m_initialMode; }
    void SetInitialMode(int32_t value) { m_initialMode = value; }
    // Seconds.
    double GetCyclicPeriod() const { return m_cyclicPeriod; }
    void SetCyclicPeriod(double seconds) { m_cyclicPeriod = seconds; }
    // Seconds.
    double GetGuardTime() const { return m_guardTime; }
    void SetGuardTime(double seconds) { m_guardTime = seconds; }
    int32_t GetLifetimeFactor() const { return m_lifetimeFactor; }
    void SetLifetimeFactor(int32_t value) { m_lifetimeFactor = value; }
    bool GetCobIdFiltering() const { return m_cobIdFiltering; }
    void SetCobIdFiltering(bool value) { m_cobIdFiltering = value; }
    bool GetAutomaticRecovery() const { return m_automaticRecovery; }
    void SetAutomaticRecovery(bool value) { m_automaticRecovery = value; }

private:
    // The compared fields; AutomaticRecovery is copied beside them.
    static constexpr auto Fields()
    {
        // A field listed here is both compared and copied. One left out is ignored by Equals and
        // needs its own line in CopyFrom.
        return std::tuple{&CANOpenSettings::m_initialMode, &CANOpenSettings::m_cyclicPeriod,
                          &CANOpenSettings::m_guardTime, &CANOpenSettings::m_lifetimeFactor,
                          &CANOpenSettings::m_cobIdFiltering};
    }

    int32_t m_initialMode = 0;
    double m_cyclicPeriod = 0.0;
    double m_guardTime = 0.0;
    int32_t m_lifetimeFactor = 0;
    bool m_cobIdFiltering = false;
    bool m_automaticRecovery = false;
};

inline bool CANOpenSettings::Equals(const CANOpenSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CANOpenSettings::CopyFrom(const CANOpenSettings& other)
{
    if (this == &other)
        return;
    RecordCopy(*this, other, Fields());
    // Without this line the target would keep its old flag after a copy, and Equals would not
    // reveal the difference.
    m_automaticRecovery = other.m_automaticRecovery;
}

}  // namespace qvx_drive

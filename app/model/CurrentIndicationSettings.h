/*
 * Holds one set of current-limit values that is compared and copied as a whole. Equals and
 * CopyFrom name no field themselves: both pass the member-pointer list from Fields() to
 * RecordEquals and RecordCopy, so that list alone decides which values take part. The setters
 * store what they are given, without range checks or unit conversion.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The current limits: the limiting control word, the peak and continuous
// limits (amperes) and the peak hold and transition times (seconds).
class CurrentIndicationSettings {
public:
    CurrentIndicationSettings() = default;
    // Copy construction and assignment are deleted, so values pass between two objects only
    // through a visible CopyFrom call or the setters.
    CurrentIndicationSettings(const CurrentIndicationSettings&) = delete;
    CurrentIndicationSettings& operator=(const CurrentIndicationSettings&) = delete;

    bool Equals(const CurrentIndicationSettings& other) const;
    void CopyFrom(const CurrentIndicationSettings& other);

    int32_t GetCurrentLimitingControl() const { return m_currentLimitingControl; }
    void SetCurrentLimitingControl(int32_t value) { m_currentLimitingControl = value; }
    // Amperes.
    double GetPeakCurrentLimit() const { return m_peakCurrentLimit; }
    void SetPeakCurrentLimit(double value) { m_peakCurrentLimit = value; }
    // Seconds; the drive holds milliseconds.
    double GetPeakHoldTime() const { return m_peakHoldTime; }
    void SetPeakHoldTime(double value) { m_peakHoldTime = value; }
    // Amperes.
    double GetContinuousCurrentLimit() const { return m_continuousCurrentLimit; }
    void SetContinuousCurrentLimit(double value) { m_continuousCurrentLimit = value; }
    // Seconds; the drive holds milliseconds.
    double GetTransitionTime() const { return m_transitionTime; }
    void SetTransitionTime(double value) { m_transitionTime = value; }

private:
    // A field added to the class must be added here too; otherwise Equals would overlook a
    // difference in it and CopyFrom would leave the old value in place. A tuple is used because
    // the members differ in type, int32_t and double.
    static constexpr auto Fields()
    {
        return std::tuple{&CurrentIndicationSettings::m_currentLimitingControl,
                          &CurrentIndicationSettings::m_peakCurrentLimit, &CurrentIndicationSettings::m_peakHoldTime,
                          &CurrentIndicationSettings::m_continuousCurrentLimit,
                          &CurrentIndicationSettings::m_transitionTime};
    }

    int32_t m_currentLimitingControl = 0;
    double m_peakCurrentLimit = 0.0;
    double m_peakHoldTime = 0.0;
    double m_continuousCurrentLimit = 0.0;
    double m_transitionTime = 0.0;
};

inline bool CurrentIndicationSettings::Equals(const CurrentIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void CurrentIndicationSettings::CopyFrom(const CurrentIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive

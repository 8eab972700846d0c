/*
 * Keeps the position limits, windows and reference positions as one record of plain values. The
 * setters neither convert units nor check one value against another, so a lower limit above its
 * upper limit is stored as given. Equals and CopyFrom both run over the list in Fields(), which
 * here names every member, the two flags included.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The position limits and windows the drive judges the measured and target
// positions against, in the model's position unit, and the position loop's
// integrator decay window. The drive holds them as counts.
class PositionIndicationSettings {
public:
    PositionIndicationSettings() = default;
    PositionIndicationSettings(const PositionIndicationSettings&) = delete;
    PositionIndicationSettings& operator=(const PositionIndicationSettings&) = delete;

    // Floating-point values compare exactly, without tolerance, so a value that picked up a
    // rounding difference in a unit conversion counts as a change. A NaN in any field makes the
    // record unequal even to itself.
    bool Equals(const PositionIndicationSettings& other) const;
    // Overwrites every field, the availability flag included, so the target takes over whether the
    // source's drive has the decay window. Copying a record onto itself does nothing.
    void CopyFrom(const PositionIndicationSettings& other);

    bool GetPositionLimitsEnabled() const { return m_positionLimitsEnabled; }
    // Only stores the flag; the four limits keep their values while it is false and still take
    // part in Equals and CopyFrom.
    void SetPositionLimitsEnabled(bool value) { m_positionLimitsEnabled = value; }
    double GetUpperMeasuredLimit() const { return m_upperMeasuredLimit; }
    void SetUpperMeasuredLimit(double value) { m_upperMeasuredLimit = value; }
    double GetLowerMeasuredLimit() const { return m_lowerMeasuredLimit; }
    void SetLowerMeasuredLimit(double value) { m_lowerMeasuredLimit = value; }
    double GetUpperTargetLimit() const { return m_upperTargetLimit; }
    void SetUpperTargetLimit(double value) { m_upperTargetLimit = value; }
    double GetLowerTargetLimit() const { return m_lowerTargetLimit; }
    void SetLowerTargetLimit(double value) { m_lowerTargetLimit = value; }
    double GetFollowingErrorWindow() const { return m_followingErrorWindow; }
    void SetFollowingErrorWindow(double value) { m_followingErrorWindow = value; }
    double GetInPositionWindow() const { return m_inPositionWindow; }
    void SetInPositionWindow(double value) { m_inPositionWindow = value; }
    double GetInHomeWindow() const { return m_inHomeWindow; }
    void SetInHomeWindow(double value) { m_inHomeWindow = value; }
    double GetHomePosition() const { return m_homePosition; }
    void SetHomePosition(double value) { m_homePosition = value; }
    double GetPresetPosition() const { return m_presetPosition; }
    void SetPresetPosition(double value) { m_presetPosition = value; }
    // The drive has the integrator decay window.
    bool GetDecayWindowAvailable() const { return m_decayWindowAvailable; }
    // Does not touch the window value: clearing the flag leaves m_integratorDecayWindow as it was,
    // and GetIntegratorDecayWindow returns it regardless of the flag.
    void SetDecayWindowAvailable(bool value) { m_decayWindowAvailable = value; }
    double GetIntegratorDecayWindow() const { return m_integratorDecayWindow; }
    void SetIntegratorDecayWindow(double value) { m_integratorDecayWindow = value; }

private:
    // Unlike PositionLoopSettings, which leaves its availability flag out, this list holds
    // m_decayWindowAvailable, so two records that differ in that flag alone are unequal. A member
    // missing from the list would be neither compared nor copied.
    static constexpr auto Fields()
    {
        return std::tuple{
            &PositionIndicationSettings::m_positionLimitsEnabled, &PositionIndicationSettings::m_upperMeasuredLimit,
            &PositionIndicationSettings::m_lowerMeasuredLimit,    &PositionIndicationSettings::m_upperTargetLimit,
            &PositionIndicationSettings::m_lowerTargetLimit,      &PositionIndicationSettings::m_followingErrorWindow,
            &PositionIndicationSettings::m_inPositionWindow,      &PositionIndicationSettings::m_inHomeWindow,
            &PositionIndicationSettings::m_homePosition,          &PositionIndicationSettings::m_presetPosition,
            &PositionIndicationSettings::m_decayWindowAvailable,  &PositionIndicationSettings::m_integratorDecayWindow};
    }

    bool m_positionLimitsEnabled = false;
    double m_upperMeasuredLimit = 0.0;
    double m_lowerMeasuredLimit = 0.0;
    double m_upperTargetLimit = 0.0;
    double m_lowerTargetLimit = 0.0;
    double m_followingErrorWindow = 0.0;
    double m_inPositionWindow = 0.0;
    double m_inHomeWindow = 0.0;
    double m_homePosition = 0.0;
    double m_presetPosition = 0.0;
    bool m_decayWindowAvailable = false;
    double m_integratorDecayWindow = 0.0;
};

inline bool PositionIndicationSettings::Equals(const PositionIndicationSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void PositionIndicationSettings::CopyFrom(const PositionIndicationSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive

/*
 * Holds five plain option values and compares or copies them through one list of member pointers.
 * Equals and CopyFrom both pass Fields() to the record helpers, so they cannot differ on which
 * members count. The setters store what they get without a range check, so a phase-detect number
 * outside the enum is kept as it is.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The drive's start-up options: whether software enables the bridge at
// power-up, the configuration it starts in, phase detection at start-up,
// whether it sets the position and whether the motion engine starts.
class StartupOptionsSettings {
public:
    // Phase detection at start-up.
    enum PhaseDetect : int32_t {
        kPhaseDetectNone = 0,
        kPhaseDetectImmediately = 1,
        kPhaseDetectOnFirstEnable = 2,
    };

    StartupOptionsSettings() = default;
    // Copies are made by name through CopyFrom; passing a record by value does not compile.
    StartupOptionsSettings(const StartupOptionsSettings&) = delete;
    StartupOptionsSettings& operator=(const StartupOptionsSettings&) = delete;

    bool Equals(const StartupOptionsSettings& other) const;
    void CopyFrom(const StartupOptionsSettings& other);

    bool GetSoftwareEnable() const { return m_softwareEnable; }
    void SetSoftwareEnable(bool value) { m_softwareEnable = value; }
    int32_t GetStartConfiguration() const { return m_startConfiguration; }
    void SetStartConfiguration(int32_t value) { m_startConfiguration = value; }
    int32_t GetPhaseDetect() const { return m_phaseDetect; }
    void SetPhaseDetect(int32_t value) { m_phaseDetect = value; }
    bool GetSetPosition() const { return m_setPosition; }
    void SetSetPosition(bool value) { m_setPosition = value; }
    bool GetMotionEngineEnable() const { return m_motionEngineEnable; }
    void SetMotionEngineEnable(bool value) { m_motionEngineEnable = value; }

private:
    // A member added to the class has to be listed here as well: one left out would be neither
    // compared nor copied, and the compiler would not point it out.
    static constexpr auto Fields()
    {
        return std::tuple{&StartupOptionsSettings::m_softwareEnable, &StartupOptionsSettings::m_startConfiguration,
                          &StartupOptionsSettings::m_phaseDetect, &StartupOptionsSettings::m_setPosition,
                          &StartupOptionsSettings::m_motionEngineEnable};
    }

    bool m_softwareEnable = false;
    int32_t m_startConfiguration = 0;
    int32_t m_phaseDetect = kPhaseDetectNone;
    bool m_setPosition = false;
    bool m_motionEngineEnable = false;
};

inline bool StartupOptionsSettings::Equals(const StartupOptionsSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void StartupOptionsSettings::CopyFrom(const StartupOptionsSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive

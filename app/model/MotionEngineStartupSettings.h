/*
 * Holds four start-up choices as a record that is read and set value by value but compared and
 * copied as a whole. Fields() lists the members for the RecordFields helpers, which do the work of
 * Equals and CopyFrom. No setter checks its value or adjusts another one.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// What the motion engine does after power-up.
class MotionEngineStartupSettings {
public:
    MotionEngineStartupSettings() = default;
    MotionEngineStartupSettings(const MotionEngineStartupSettings&) = delete;
    MotionEngineStartupSettings& operator=(const MotionEngineStartupSettings&) = delete;

    bool Equals(const MotionEngineStartupSettings& other) const;
    void CopyFrom(const MotionEngineStartupSettings& other);

    bool GetExecuteSequenceOnFirstEnable() const { return m_executeSequenceOnFirstEnable; }
    void SetExecuteSequenceOnFirstEnable(bool value) { m_executeSequenceOnFirstEnable = value; }
    // 0 indexer, 1 sequencer.
    int32_t GetDefaultMode() const { return m_defaultMode; }
    // Stores any number, so a caller must keep to the two modes listed above.
    void SetDefaultMode(int32_t value) { m_defaultMode = value; }
    int32_t GetStartupSequence() const { return m_startupSequence; }
    // Independent of the first-enable flag: choosing a sequence does not switch the flag on.
    void SetStartupSequence(int32_t value) { m_startupSequence = value; }
    // 0 digital inputs, 1 network interface.
    int32_t GetMotionSelectSource() const { return m_motionSelectSource; }
    void SetMotionSelectSource(int32_t value) { m_motionSelectSource = value; }

private:
    // A member left out of this list would be ignored by both Equals and CopyFrom.
    static constexpr auto Fields()
    {
        return std::tuple{&MotionEngineStartupSettings::m_executeSequenceOnFirstEnable,
                          &MotionEngineStartupSettings::m_defaultMode, &MotionEngineStartupSettings::m_startupSequence,
                          &MotionEngineStartupSettings::m_motionSelectSource};
    }

    // The defaults are no sequence on first enable, indexer mode, sequence 0 and selection by
    // digital inputs.
    bool m_executeSequenceOnFirstEnable = false;
    int32_t m_defaultMode = 0;
    int32_t m_startupSequence = 0;
    int32_t m_motionSelectSource = 0;
};

inline bool MotionEngineStartupSettings::Equals(const MotionEngineStartupSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void MotionEngineStartupSettings::CopyFrom(const MotionEngineStartupSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive

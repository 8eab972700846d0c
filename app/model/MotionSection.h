/*
 * Keeps the motion-related records together under one owner and gives access to them by reference.
 * Each record is created with the section and lives exactly as long as it does. The section has no
 * comparison or copy of its own, so callers work on the single records.
 */
#pragma once

#include "app/model/HomingSettings.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionEngineStartupSettings.h"
#include "app/model/PhaseDetectSettings.h"

#include <memory>

namespace qvx_drive {

// Homing, jogging, the motion engine and phase detection.
// It owns each record, made in this order with its defaults.
class MotionSection {
public:
    MotionSection() = default;
    // Deleting the copy also suppresses the implicit move, so no section is left with empty
    // pointers for the getters to dereference.
    MotionSection(const MotionSection&) = delete;
    MotionSection& operator=(const MotionSection&) = delete;

    HomingSettings& GetHoming() { return *m_homing; }
    // Const access has to be given by a separate overload, since a const unique_ptr still yields a
    // changeable object.
    const HomingSettings& GetHoming() const { return *m_homing; }
    JoggingSettings& GetJogging() { return *m_jogging; }
    const JoggingSettings& GetJogging() const { return *m_jogging; }
    MotionEngineSettings& GetMotionEngine() { return *m_motionEngine; }
    const MotionEngineSettings& GetMotionEngine() const { return *m_motionEngine; }
    MotionEngineStartupSettings& GetMotionEngineStartup() { return *m_motionEngineStartup; }
    const MotionEngineStartupSettings& GetMotionEngineStartup() const { return *m_motionEngineStartup; }
    PhaseDetectSettings& GetPhaseDetect() { return *m_phaseDetect; }
    const PhaseDetectSettings& GetPhaseDetect() const { return *m_phaseDetect; }

private:
    // The initialisers run before the constructor body, so every getter is usable as soon as the
    // section exists.
    std::unique_ptr<HomingSettings> m_homing = std::make_unique<HomingSettings>();
    std::unique_ptr<JoggingSettings> m_jogging = std::make_unique<JoggingSettings>();
    std::unique_ptr<MotionEngineSettings> m_motionEngine = std::make_unique<MotionEngineSettings>();
    std::unique_ptr<MotionEngineStartupSettings> m_motionEngineStartup =
        std::make_unique<MotionEngineStartupSettings>();
    std::unique_ptr<PhaseDetectSettings> m_phaseDetect = std::make_unique<PhaseDetectSettings>();
};

}  // namespace qvx_drive

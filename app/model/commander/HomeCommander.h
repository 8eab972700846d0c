#pragma once

#include "app/model/commander/DriveCommander.h"

namespace qvx_drive {

class MotionEngineCommander;

// Homes the drive: through its homing mode, or as a home step of the
// motion engine while the engine is active.
class HomeCommander : public DriveCommander {
public:
    explicit HomeCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    // The engine commander used for homing under the motion engine (not
    // owned).
    void SetMotionEngineCommander(MotionEngineCommander* commander) { m_motionEngine = commander; }
    bool IsHoming();
    // Event 30 latched after a fresh read; false when the read fails.
    bool IsHomed();
    bool CanHome();
    bool Home();
    bool IsDone();
    bool Halt();
    bool Abort();
    // The last Home went through the motion engine.
    bool IsMotionEngineHoming() const { return m_motionEngineHoming; }

private:
    MotionEngineCommander* m_motionEngine = nullptr;
    bool m_motionEngineHoming = false;
};

}  // namespace qvx_drive

#pragma once

#include "app/model/commander/DriveCommander.h"

namespace qvx_drive {

// Sets the drive up for auto-commutation and gives it back its settings
// afterwards.
class AutoCommCommander : public DriveCommander {
public:
    // Keeps the drive's current values of the parameters that Start changes.
    explicit AutoCommCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    // The drive's command source is auto-commutation.
    bool IsAutoCommActive();
    // Saves the drive's mode and switches to auto-commutation; true with
    // nothing done (and nothing saved) when auto-commutation is already on.
    bool Start();
    // Writes back the saved values and mode; true.
    bool Restore();

private:
    void SaveValues();

    int m_motorType = 0;
    int m_commutationMode = 0;        // 0x30012
    int m_wiringPolarity = 0;         // 0x420000
    int m_positionInterpolation = 0;  // 0x420007
    int m_synchronizationMode = 0;    // 0x3002C
    int m_validHallStates = 0;        // 0x3001E
    ActiveDriveMode m_savedMode{};
};

}  // namespace qvx_drive

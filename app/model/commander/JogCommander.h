#pragma once

#include "app/model/commander/DriveCommander.h"

namespace qvx_drive {

// Jogs the drive through its jog module.
class JogCommander : public DriveCommander {
public:
    static constexpr int kJogStop = 0;
    static constexpr int kJogPlus = 1;
    static constexpr int kJogMinus = 2;

    explicit JogCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    bool CanJog();
    // Enters jog mode unless the jog module already commands, then jogs
    // with the speed selection in the direction.
    bool Jog(int selection, bool positive);
    // Stops jogging and leaves the mode; false when the drive refused
    // either (it may still be jogging).
    bool StopJog();
};

}  // namespace qvx_drive

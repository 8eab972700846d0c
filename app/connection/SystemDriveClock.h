#pragma once

#include "app/connection/DriveClock.h"

namespace kv_drive {

// The steady clock of the machine; Sleep blocks the calling thread.
class SystemDriveClock : public IDriveClock {
public:
    std::chrono::milliseconds Now() override;
    void Sleep(std::chrono::milliseconds pause) override;

    // The one instance the program shares.
    static SystemDriveClock& Instance();
};

}  // namespace kv_drive

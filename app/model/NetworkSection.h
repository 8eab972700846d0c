#pragma once

#include "app/model/CANOpenSettings.h"
#include "app/model/NetworkSettings.h"

#include <memory>

namespace qvx_drive {

// The CANopen and network settings.
// It owns each record, made in this order with its defaults.
class NetworkSection {
public:
    NetworkSection() = default;
    NetworkSection(const NetworkSection&) = delete;
    NetworkSection& operator=(const NetworkSection&) = delete;

    CANOpenSettings& GetCANOpen() { return *m_canOpen; }
    const CANOpenSettings& GetCANOpen() const { return *m_canOpen; }
    NetworkSettings& GetNetwork() { return *m_network; }
    const NetworkSettings& GetNetwork() const { return *m_network; }

private:
    std::unique_ptr<CANOpenSettings> m_canOpen = std::make_unique<CANOpenSettings>();
    std::unique_ptr<NetworkSettings> m_network = std::make_unique<NetworkSettings>();
};

}  // namespace qvx_drive

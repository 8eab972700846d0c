#pragma once

#include "app/model/host/RSChannel.h"

namespace qvx_host {

// An RS-485 serial port: 115200 baud and no port name to start with.
class RS485Channel : public RSChannel {
public:
    RS485Channel() : RSChannel(kChannelRS485) {}
};

}  // namespace qvx_host

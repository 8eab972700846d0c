#pragma once

#include "app/model/host/RSChannel.h"

namespace qvx_host {

// An RS-232 serial port: 115200 baud and no port name to start with.
class RS232Channel : public RSChannel {
public:
    RS232Channel() : RSChannel(kChannelRS232) {}
};

}  // namespace qvx_host

#pragma once

#include "app/model/SimpleDevice.h"

namespace qvx_drive {

// The current sensor; its raw value is in counts.
class CurrentSensor : public SimpleDevice {
public:
    CurrentSensor() : SimpleDevice(kDeviceCurrentSensor, 8) {}
};

}  // namespace qvx_drive

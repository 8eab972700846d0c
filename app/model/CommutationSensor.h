#pragma once

#include "app/model/SimpleDevice.h"

namespace qvx_drive {

// The commutation sensor; its raw value is in counts.
class CommutationSensor : public SimpleDevice {
public:
    CommutationSensor() : SimpleDevice(kDeviceCommutationSensor, 8) {}
};

}  // namespace qvx_drive

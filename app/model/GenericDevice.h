#pragma once

#include "app/model/SimpleDevice.h"

namespace qvx_drive {

// A device with one sensor in counts and nothing of its own.
class GenericDevice : public SimpleDevice {
public:
    GenericDevice() : SimpleDevice(kDeviceGeneric, 8) {}
};

}  // namespace qvx_drive

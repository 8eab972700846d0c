#pragma once

#include "app/model/SimpleDevice.h"

namespace qvx_drive {

// A generator read through an analog input; its raw value is a voltage.
class AnalogGenerator : public SimpleDevice {
public:
    AnalogGenerator() : SimpleDevice(kDeviceAnalogGenerator, 19) {}
};

}  // namespace qvx_drive

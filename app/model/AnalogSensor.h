#pragma once

#include "app/model/SimpleDevice.h"

namespace qvx_drive {

// A sensor read through an analog input; its raw value is a voltage.
class AnalogSensor : public SimpleDevice {
public:
    AnalogSensor() : SimpleDevice(kDeviceAnalogSensor, 19) {}
};

}  // namespace qvx_drive

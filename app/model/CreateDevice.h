#pragma once

#include "app/model/Device.h"

#include <cstdint>
#include <memory>

namespace qvx_drive {

class DriveModel;

// A new device of the kind with the model's board signals bound to it (those
// the board has); the feedback type counts for kinds 0 and 11 only, the index
// for the devices on an analog input or output or a capture input. Null for a
// kind without a device here (10, 13, 14 and unknown kinds) and for a
// feedback type without a feedback device.
std::unique_ptr<Device> CreateDevice(int32_t kind, int32_t feedbackType, int32_t index, DriveModel& model);

}  // namespace qvx_drive

/*
 * Joins the device half and the sensor half of one object, so equality and assignment each run
 * both base versions.
 */
#include "app/model/SimpleDevice.h"

namespace qvx_drive {

SimpleDevice::SimpleDevice(int32_t kind, int32_t inputQuantity) : Device(kind)
{
    if (inputQuantity != kNoQuantity)
        SetUnit(inputQuantity);
}

bool SimpleDevice::Equals(const Device& other) const
{
    if (!Device::Equals(other))
        return false;
    const auto* simple = dynamic_cast<const SimpleDevice*>(&other);
    return simple && Sensor::Equals(*simple);
}

void SimpleDevice::AssignFrom(const Device& other)
{
    // The cast and the kind are tested before either half is copied, so a refused source changes
    // nothing.
    const auto* simple = dynamic_cast<const SimpleDevice*>(&other);
    if (!simple || simple == this || other.GetKind() != GetKind())
        return;
    Device::AssignFrom(other);
    Sensor::AssignFrom(*simple);
}

}  // namespace qvx_drive

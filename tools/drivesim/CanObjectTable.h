#pragma once
// What the drive's CANopen side adds to its block catalog: the blocks that
// travel as one piece (the whole image at sub-index 1 of their object), and
// the CiA 402 objects of the drive with their sizes.

#include <cstdint>
#include <vector>

namespace drivesim {

struct CanOwnObject {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint8_t bytes = 0;
};

// Whether the block of this object travels whole at sub-index 1.
bool TravelsWhole(std::uint16_t object);
// The drive's own objects outside the block catalog, zero at start.
const std::vector<CanOwnObject>& CanOwnObjects();

}  // namespace drivesim

#pragma once
// What the drive's CANopen side adds to its block catalog: the blocks that
// travel as one piece (the whole image at sub-index 1 of their object), and
// the CiA 402 objects of the drive with their sizes.

#include <cstdint>
#include <optional>
#include <vector>

namespace drivesim {

struct DriveProfile;

struct CanOwnObject {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint8_t bytes = 0;
    // A write over the bus aborts with "attempt to write a read-only
    // object"; the node's own code still sets it.
    bool readOnly = false;
};

// The device type the node answers at 0x1000: the drive profile (402) in the
// low word, the kind of drive (a servo drive) in the high word.
inline constexpr std::uint32_t kCanDeviceType = 0x00020192;
// The maker's CANopen vendor number, the identity object's vendor id.
inline constexpr std::uint32_t kCanVendorId = 0x7E570C0F;
// The CiA 402 modes of operation the drive has besides its own (negative)
// ones: profile position, profile velocity, profile torque, homing,
// interpolated position and the cyclic synchronous position, velocity and
// torque modes; 0 is no mode.
bool DriveHasModeOfOperation(std::int8_t mode);

// Whether the block of this object travels whole at sub-index 1.
bool TravelsWhole(std::uint16_t object);
// The serial index of an identity block (DriveProfile.h) whose image the
// drive serves at this object (whole at sub-index 1 when it travels whole,
// else field by field); none for other objects.
std::optional<std::uint16_t> ProfileBlockOf(std::uint16_t object);
// The widths of an identity block's fields in sub-index order, as `profile`
// lays the block out at its feature level; empty for other blocks.
std::vector<std::uint8_t> ProfileFieldWidths(const DriveProfile& profile, std::uint16_t serialIndex);
// The drive's own objects outside the block catalog, zero at start but for
// the device type (kCanDeviceType) and the identity object's count (4).
const std::vector<CanOwnObject>& CanOwnObjects();

}  // namespace drivesim

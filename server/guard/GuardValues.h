#pragma once
// Guard values shared between this server and the drive's firmware (and the
// drive simulator, which plays the firmware's side). They select service
// behaviour on the drive and must never be written to a log, a message or
// any user-visible text.

#include <cstdint>

namespace qvx::guard {

// Frame checksum service variant: the lookup-table entry that the variant
// replaces, and the value it holds while the variant is selected.
inline constexpr std::uint8_t kCrcVariantTableIndex = 0x9E;
inline constexpr std::uint16_t kCrcVariantTableValue = 0x5B3D;

// Operational mode command words: written with a mode change into the
// command word of the operational mode block, they name the change. The
// drive reboots on the first (written with mode 0) and switches to its
// bootloader on the second (written after mode 1).
inline constexpr std::uint32_t kRebootModeCommand = 0x6D2F91C4;
inline constexpr std::uint32_t kBootloaderModeCommand = 0x3A8E5B17;

// The value of the access-control word (0x450000) that grants a host write
// access; written on every RS-232 connect.
inline constexpr std::uint32_t kOpenAccessValue = 0x00A5;

// The access levels a host may select (0 full read and write access, 1 to 3
// restricted): the values written to the access-control word (0x450000) and
// then to the access-level word (0x450001) for each level.
struct AccessLevelValues {
    std::uint32_t control;
    std::uint32_t level;
};
inline constexpr AccessLevelValues kAccessLevelValues[4] = {{255, 0}, {0, 1}, {0, 5}, {0, 0}};

// Store and restore commands. Firmware of the oldest generation takes the
// 32-bit guard word followed by a countdown of 4, 3, 2, 1 in four writes;
// newer firmware takes the four 16-bit guard words, in this order, one per
// write. The same values serve both commands.
inline constexpr std::uint32_t kStoreRestoreGuardWord = 0x4B1D72E9;
inline constexpr std::uint16_t kStoreRestoreSequence[4] = {0x7C31, 0x19E4, 0xA65B, 0x3D8F};

}  // namespace qvx::guard

#pragma once
// Block images a simulated drive is given by the shell's end-to-end tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/drivesim/DriveSimulator.h"

namespace shell_test {

// The drive's stored user parameters (serial index 0x0B): seven 32-byte
// texts, the drive name first, then sixteen words, the last the CRC word
// the simulator seals.
constexpr std::uint16_t kUserIndex = 0x0B;

inline std::vector<std::uint8_t> UserImage(const std::string& driveName)
{
    std::vector<std::uint8_t> image;
    for (int text = 0; text < 7; ++text) {
        const std::string value = text == 0 ? driveName : std::string();
        for (std::size_t i = 0; i < 32; ++i)
            image.push_back(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
    }
    image.resize(image.size() + 16 * 2, 0);
    return image;
}

// The current loop control block (serial index 0x34); at the newest firmware
// the motor type is the 16-bit word at byte 32, after seven 16-bit current
// values, two 32-bit flux gains and five 16-bit motor values.
constexpr std::uint16_t kCurrentLoopIndex = 0x34;
constexpr std::size_t kMotorTypeOffset = 32;

inline void SetMotorType(drivesim::DriveSimulator& sim, std::uint16_t type)
{
    std::vector<std::uint8_t> image = sim.GetBlockImage(kCurrentLoopIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(image.size(), kMotorTypeOffset + 2);
    image[kMotorTypeOffset] = static_cast<std::uint8_t>(type);
    image[kMotorTypeOffset + 1] = static_cast<std::uint8_t>(type >> 8);
    sim.SetBlockImage(kCurrentLoopIndex, image);
}

// The motor type the drive holds; -1 when its block is too short.
inline int MotorType(const drivesim::DriveSimulator& sim)
{
    const std::vector<std::uint8_t> image = sim.GetBlockImage(kCurrentLoopIndex).value_or(std::vector<std::uint8_t>{});
    if (image.size() < kMotorTypeOffset + 2)
        return -1;
    return image[kMotorTypeOffset] | image[kMotorTypeOffset + 1] << 8;
}

// The serial link block (serial index 0x05): RS-232 address and baud-rate
// code, RS-485 address and baud-rate code, one 16-bit word each. A drive
// holds the settings it is reached at; the connect dialog writes its own
// into the project, so a drive that disagreed would differ from every
// project uploaded from it.
constexpr std::uint16_t kSerialLinkIndex = 0x05;

inline void SetSerialLink(drivesim::DriveSimulator& sim, std::uint16_t rs232Address, std::uint16_t rs232BaudCode)
{
    std::vector<std::uint8_t> image = sim.GetBlockImage(kSerialLinkIndex).value_or(std::vector<std::uint8_t>{});
    ASSERT_GE(image.size(), 4u);
    image[0] = static_cast<std::uint8_t>(rs232Address);
    image[1] = static_cast<std::uint8_t>(rs232Address >> 8);
    image[2] = static_cast<std::uint8_t>(rs232BaudCode);
    image[3] = static_cast<std::uint8_t>(rs232BaudCode >> 8);
    sim.SetBlockImage(kSerialLinkIndex, image);
}

}  // namespace shell_test

#pragma once
// Block images a simulated drive is given by the shell's end-to-end tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace shell_test

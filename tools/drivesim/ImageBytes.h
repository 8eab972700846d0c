#pragma once
// The little-endian fields of the drive's block images, as the simulator's
// behaviours read and set them: a field that lies beyond the image reads as
// 0 and is not written.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivesim::image_bytes {

inline std::uint32_t Word(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return at + 1 < image.size() ? static_cast<std::uint32_t>(image[at] | image[at + 1] << 8) : 0;
}

inline std::uint32_t Long(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return Word(image, at) | Word(image, at + 2) << 16;
}

inline void PutWord(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value)
{
    if (at + 1 >= image.size())
        return;
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// `value` as `bytes` little-endian bytes.
inline std::vector<std::uint8_t> LittleEndian(std::uint32_t value, std::size_t bytes)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

}  // namespace drivesim::image_bytes

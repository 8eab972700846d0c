/*
 * Builds a message's complete byte frame, with separate checksums for head and data.
 */
#include "tools/drivesim/SimFrame.h"

#include "tools/drivesim/SimCrc.h"

namespace drivesim {

std::vector<std::uint8_t> FrameMessage(const std::array<std::uint8_t, 5>& header, const std::vector<std::uint8_t>& data,
                                       bool serviceVariant)
{
    const SimCrc crc(serviceVariant);
    // Three data bytes make 8 + 3 + 2 = 13; without data the frame ends after the header checksum.
    std::vector<std::uint8_t> frame(8 + (data.empty() ? 0 : data.size() + 2));
    frame[0] = 0xA5;
    for (std::size_t i = 0; i < header.size(); ++i)
        frame[1 + i] = header[i];
    // Covers the start byte as well, so bytes 0 to 5 must be filled first.
    std::uint16_t c = crc(frame.data(), 6);
    frame[6] = static_cast<std::uint8_t>(c >> 8);
    frame[7] = static_cast<std::uint8_t>(c & 0xFF);
    if (!data.empty()) {
        for (std::size_t i = 0; i < data.size(); ++i)
            frame[8 + i] = data[i];
        // Starts again from 0 and covers the data alone.
        c = crc(data.data(), data.size());
        frame[8 + data.size()] = static_cast<std::uint8_t>(c >> 8);
        frame[9 + data.size()] = static_cast<std::uint8_t>(c & 0xFF);
    }
    return frame;
}

}  // namespace drivesim

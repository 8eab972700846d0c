#pragma once
// The property both link targets check: an answer frame the receive path
// accepted (checksums right) re-encodes to the same bytes.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "server/link/SerialFrame.h"

namespace fuzz {

// `frame` is the received frame of `expected` message bytes, `message` what
// the receive path made of it. The start byte is not one of the receive
// path's checks (the header checksum covers it), so only a frame that
// starts with it can come out the same.
inline void CheckReencodes(const CCRC& crc, const std::uint8_t* frame, std::int32_t expected,
                           const std::uint8_t* message)
{
    if (frame[0] != CSerialFrame::kStartByte)
        return;
    std::vector<std::uint8_t> unsequenced(message, message + expected);
    const std::uint8_t sequence = unsequenced[1] & CSerialFrame::kSequenceMask;
    unsequenced[1] = static_cast<std::uint8_t>(unsequenced[1] - sequence);
    std::vector<std::uint8_t> rebuilt(CSerialFrame::kMaxFrameLength);
    const std::int32_t length = CSerialFrame::Build(crc, unsequenced.data(), expected, sequence, rebuilt.data());
    FUZZ_CHECK(length == CSerialFrame::FrameLength(expected));
    FUZZ_CHECK(std::equal(rebuilt.begin(), rebuilt.begin() + length, frame));
}

}  // namespace fuzz

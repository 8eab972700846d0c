// The drive's blocks of the cam module, the bi-quad filter chain, the
// gearing, the CAN time stamp, the auxiliary encoder, the voltage mode and
// the summation node: field widths in bytes, in sub-index order, for each
// range of firmware feature levels.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace cam_and_auxiliary_blocks {

using Widths = std::vector<std::uint8_t>;

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Cam module inputs: two 16-bit values and a 32-bit one, live.
    table.push_back({0x26, 0x2026, false, {{25, 54, {2, 2, 4}}}});
    // Cam configuration: the word and the table entry count (16 bits each),
    // then position, modulo length and transition time (32 bits each).
    table.push_back({0x4A, 0x204A, true, {{37, 54, {2, 2, 4, 4, 4}}}});
    // The first cam command's table: segments 0 to 3, 23 values of 32 bits.
    table.push_back({0x4B, 0x204B, true, {{25, 54, Widths(23, 4)}}});

    // Bi-quad filter: six stages of six 32-bit coefficients, and the six
    // 32-bit outputs of the chain.
    table.push_back({0x3B, 0x203B, true, {{25, 54, Widths(36, 4)}}});
    table.push_back({0x13, 0x2013, false, {{25, 54, Widths(6, 4)}}});

    // Gearing: the input and output counts, 16 bits each. The drive starts
    // with a ratio of 1 to 1; a zero input count means nothing to it.
    table.push_back({0x41, 0x2041, true, {{26, 54, {2, 2}, false, {{1, 1}, {2, 1}}}}});

    // CAN time stamp: milliseconds of the day (32), count and selector (16
    // each); only the firmware of levels 9 to 13 has it.
    table.push_back({0xEB, 0x20EB, true, {{9, 13, {4, 2, 2}}}});

    // Auxiliary encoder: the position, and from level 50 the input capture.
    table.push_back({0x1E, 0x201E, false, {{28, 49, {4}}, {50, 54, {4, 4}}}});

    // Voltage mode: the live velocity (16 bits); the settings, IR
    // compensation (32) and voltage constant (16), from level 32 the power
    // board compensation dead band and gain (32 each). The voltage constant
    // starts at 65534 counts of 2^-16, just below 1, and the gain at 1:
    // neither is ever 0.
    table.push_back({0x20, 0x2020, false, {{30, 54, {2}}}});
    table.push_back({0x31,
                     0x2031,
                     true,
                     {{31, 31, {4, 2}, false, {{2, 65534}}}, {32, 54, {4, 2, 4, 4}, false, {{2, 65534}, {4, 1}}}}});

    // Summation node: two 32-bit inputs, live, on every firmware.
    table.push_back({0x16, 0x2016, false, {{1, 54, {4, 4}}}});
    return table;
}

}  // namespace cam_and_auxiliary_blocks
}  // namespace

const std::vector<CatalogBlock>& CamAndAuxiliaryBlocks()
{
    static const std::vector<CatalogBlock> table = cam_and_auxiliary_blocks::MakeTable();
    return table;
}

}  // namespace drivesim

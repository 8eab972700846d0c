// The drive's loop blocks: the position and velocity loop settings, the
// velocity readings and limits, and the waveform generator.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace loop_blocks {

std::vector<std::uint8_t> Repeat(std::vector<std::uint8_t> head, std::size_t count, std::uint8_t bytes)
{
    head.insert(head.end(), count, bytes);
    return head;
}

std::vector<CatalogBlock> MakeLoopBlocks()
{
    // Position loop: five 32-bit gains and the 16-bit feedback direction;
    // the integrator decay rate from level 15; the five gains of the
    // second gain set from level 29.
    const std::vector<std::uint8_t> position = {4, 4, 4, 4, 4, 2};
    CatalogBlock positionLoop{
        0x38, 0x2038, true, {{1, 14, position}, {15, 28, Repeat(position, 1, 4)}, {29, 54, Repeat(position, 6, 4)}}};

    // Velocity loop: the 16-bit feedback direction, the filter coefficient
    // and four gains; the integrator decay rate from level 15; four gains
    // of the second set from level 29.
    // The filter coefficient is never 0: the drive starts with 0.9999999
    // (in counts of 9.31322574615e-10).
    const std::vector<std::uint8_t> velocity = Repeat({2}, 5, 4);
    const std::vector<std::pair<std::uint8_t, std::uint32_t>> filterAtPowerUp = {{2, 1073741716}};
    CatalogBlock velocityLoop{0x36,
                              0x2036,
                              true,
                              {{1, 14, velocity, false, filterAtPowerUp},
                               {15, 28, Repeat(velocity, 1, 4), false, filterAtPowerUp},
                               {29, 54, Repeat(velocity, 5, 4), false, filterAtPowerUp}}};

    // Velocity readings (read-only): feedback, filtered, target, demand and
    // error, with the reference and the offset at levels 42 to 44 and from
    // level 50.
    const std::vector<std::uint8_t> five = Repeat({}, 5, 4);
    const std::vector<std::uint8_t> seven = Repeat({}, 7, 4);
    CatalogBlock velocityStatus{0x11, 0x2011, false, {{1, 41, five}, {42, 44, seven}, {45, 49, five}, {50, 54, seven}}};

    // Velocity limits: six 32-bit values, the integrator decay window from
    // level 31.
    CatalogBlock velocityLimits{0x37, 0x2037, true, {{1, 30, Repeat({}, 6, 4)}, {31, 54, Repeat({}, 7, 4)}}};

    // Waveform generator: the 16-bit signal type, then six 32-bit values.
    CatalogBlock waveform{0xC0, 0x20C0, true, {{1, 54, Repeat({2}, 6, 4)}}};

    return {positionLoop, velocityLoop, velocityStatus, velocityLimits, waveform};
}

}  // namespace loop_blocks
}  // namespace

const std::vector<CatalogBlock>& LoopBlocks()
{
    static const std::vector<CatalogBlock> table = loop_blocks::MakeLoopBlocks();
    return table;
}

}  // namespace drivesim

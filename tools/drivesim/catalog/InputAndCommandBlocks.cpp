// The drive's blocks of the current-loop values, the commanded inputs, the
// digital input function masks, the deadband, the command profiler, the
// power-up options and the analog outputs: field widths in bytes, in
// sub-index order, for each range of firmware feature levels.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace input_and_command_blocks {

using Widths = std::vector<std::uint8_t>;

Widths Repeat(const Widths& part, std::size_t times)
{
    Widths all;
    for (std::size_t i = 0; i < times; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Widths Join(Widths a, const Widths& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Current-loop values: the quadrature and direct groups (target 4 bytes,
    // demand, measured and a fourth value 2 each), the present current limit
    // (4), the phase currents and the hall state (2 each); from level 3 the
    // flux-reference group before the limit and the stator angle (2) at the
    // end; at 42 to 44 and from 50 the current reference and torque offset.
    const Widths group = {4, 2, 2, 2};
    const Widths limitAndPhases = {4, 2, 2, 2};
    const Widths first = Join(Repeat(group, 2), limitAndPhases);
    const Widths withFlux = Join(Join(Repeat(group, 3), limitAndPhases), {2});
    const Widths withReference = Join(withFlux, {4, 4});
    table.push_back(
        {0x10,
         0x2010,
         false,
         {{1, 2, first}, {3, 41, withFlux}, {42, 44, withReference}, {45, 49, withFlux}, {50, 54, withReference}}});

    // Commanded inputs: 32-bit values, four or eight of them.
    table.push_back({0x45, 0x2045, true, {{1, 5, Widths(4, 4)}, {6, 47, Widths(8, 4)}, {48, 54, Widths(4, 4)}}});

    // Digital input function masks: 16-bit masks; how many changes often.
    table.push_back({0x58,
                     0x2058,
                     true,
                     {{1, 3, Widths(13, 2)},
                      {4, 5, Widths(11, 2)},
                      {6, 9, Widths(12, 2)},
                      {10, 12, Widths(15, 2)},
                      {13, 28, Widths(16, 2)},
                      {29, 46, Widths(21, 2)},
                      {47, 48, Widths(28, 2)},
                      {49, 51, Widths(33, 2)},
                      {52, 53, Widths(34, 2)},
                      {54, 54, Widths(33, 2)}}});

    // Deadband settings: sets of a 16-bit T and 32-bit W and S; four sets up
    // to level 47, two configurations from 48; nothing below level 20.
    const Widths deadBandSet = {2, 4, 4};
    table.push_back({0x3D, 0x203D, true, {{20, 47, Repeat(deadBandSet, 4)}, {48, 54, Repeat(deadBandSet, 2)}}});
    // The deadband input value.
    table.push_back({0x15, 0x2015, false, {{20, 54, {4}}}});

    // Command profiler: 48-bit change limits, four per set; S-curve velocity
    // 64-bit, acceleration and deceleration 32-bit.
    const Widths limits = Widths(4, 6);
    const Widths sCurve = {8, 4, 4};
    table.push_back({0x3C,
                     0x203C,
                     true,
                     {{1, 17, limits},
                      {18, 20, Repeat(limits, 4)},
                      {21, 47, Join(Repeat(limits, 4), Repeat(sCurve, 2))},
                      {48, 54, Join(Repeat(limits, 2), Repeat(sCurve, 2))}}});
    // The profiler's input value.
    table.push_back({0x14, 0x2014, false, {{1, 54, {4}}}});

    // Power-up: the start-up word, and from level 14 the phase-detection
    // configuration, 16 bits each.
    table.push_back({0x08, 0x2008, true, {{1, 13, {2}}, {14, 54, {2, 2}}}});

    // Analog outputs, per output: a 32-bit source, offset (16), gain (32),
    // right shift (16); from level 7 the source as two 16-bit halves.
    table.push_back({0x5C, 0x205C, true, {{1, 6, Repeat({4, 2, 4, 2}, 2)}, {7, 54, Repeat({2, 2, 2, 4, 2}, 2)}}});
    return table;
}

}  // namespace input_and_command_blocks
}  // namespace

const std::vector<CatalogBlock>& InputAndCommandBlocks()
{
    static const std::vector<CatalogBlock> table = input_and_command_blocks::MakeTable();
    return table;
}

}  // namespace drivesim

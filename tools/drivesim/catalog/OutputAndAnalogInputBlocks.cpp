// The drive's blocks of the digital output function masks, the analog input
// offsets and scale factors, and the live digital input and output states:
// field widths in bytes, in sub-index order, for each range of firmware
// feature levels.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace output_and_analog_input_blocks {

using Widths = std::vector<std::uint8_t>;

Widths Repeat(const Widths& part, std::size_t times)
{
    Widths all;
    for (std::size_t i = 0; i < times; ++i)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Digital output function masks: one 16-bit mask per drive event or
    // state. Firmware of level 24 predates that of level 22 and keeps the
    // 86 masks of level 11 (inhibit and dynamic brake masks instead of the
    // three disable masks); level 25 brings back the 85 of level 22.
    table.push_back({0x5A,
                     0x205A,
                     true,
                     {{1, 3, Widths(48, 2)},
                      {4, 5, Widths(56, 2)},
                      {6, 9, Widths(81, 2)},
                      {10, 10, Widths(84, 2)},
                      {11, 21, Widths(86, 2)},
                      {22, 23, Widths(85, 2)},
                      {24, 24, Widths(86, 2)},
                      {25, 28, Widths(85, 2)},
                      {29, 48, Widths(86, 2)},
                      {49, 50, Widths(96, 2)},
                      {51, 51, Widths(98, 2)},
                      {52, 52, Widths(99, 2)},
                      {53, 53, Widths(101, 2)},
                      {54, 54, Widths(102, 2)}}});

    // Analog input configuration: per input a 16-bit offset and a 32-bit
    // scale factor; one set of four inputs, four sets from level 29, two
    // configurations from level 48.
    const Widths set = Repeat({2, 4}, 4);
    table.push_back({0x44, 0x2044, true, {{1, 28, set}, {29, 47, Repeat(set, 4)}, {48, 54, Repeat(set, 2)}}});

    // The states of the digital inputs and of the digital outputs: one
    // 16-bit word each, read only.
    table.push_back({0x23, 0x2023, false, {{1, 54, {2}}}});
    table.push_back({0x24, 0x2024, false, {{1, 54, {2}}}});
    return table;
}

}  // namespace output_and_analog_input_blocks
}  // namespace

const std::vector<CatalogBlock>& OutputAndAnalogInputBlocks()
{
    static const std::vector<CatalogBlock> table = output_and_analog_input_blocks::MakeTable();
    return table;
}

}  // namespace drivesim

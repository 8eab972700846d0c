// The motion engine's blocks and the jog settings: the start-up
// configuration word, the command channel (a bit-field word at levels 47
// and 48, a command code with its argument from 49), the engine's status
// and the jog speeds, acceleration and deceleration.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {

CatalogLayout Layout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> fields)
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes = std::move(fields);
    return layout;
}

}  // namespace

const std::vector<CatalogBlock>& MotionEngineBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Start-up configuration: one 16-bit word.
        {0xC8, 0x20C8, true, {Layout(47, 54, {2})}},
        // Commands: the word; from 49 the code and its 16-bit argument.
        {0xC9, 0x20C9, true, {Layout(47, 48, {2}), Layout(49, 54, {2, 2})}},
        // Status: word, 32-bit value, three words and the state code; from
        // 49 word, value, status bits and state code.
        {0x29, 0x2029, false, {Layout(47, 48, {2, 4, 2, 2, 2, 2}), Layout(49, 54, {2, 4, 2, 2})}},
        // Jogging: two speeds, acceleration, deceleration; from 52
        // acceleration, deceleration and four speeds, all 32-bit.
        {0x3E, 0x203E, true, {Layout(49, 51, {4, 4, 4, 4}), Layout(52, 54, {4, 4, 4, 4, 4, 4})}},
    };
    return blocks;
}

}  // namespace drivesim

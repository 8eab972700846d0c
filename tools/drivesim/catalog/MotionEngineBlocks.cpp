// The motion engine's blocks and the jog settings: the start-up
// configuration word, the command channel (a bit-field word at levels 47
// and 48, a command code with its argument from 49), the engine's status
// and the jog speeds, acceleration and deceleration.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace motion_engine_blocks {

CatalogLayout Layout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> fields)
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes = std::move(fields);
    return layout;
}

// The jog settings the drive holds at power-up, so that it can jog before
// anyone set them: at the usual 10 kHz loop rate speeds of 1250, 2500, 5000
// and 10000 counts per second (1/8, 1/4, 1/2 and 1 count per sample) and
// acceleration and deceleration of 195312.5 counts per second squared
// (1/512 count per sample squared). A zero speed or acceleration is no
// setting at all: the drive would not move, and no editor takes it.
constexpr std::uint32_t kJogRamp = 0x80;
const CatalogLayout::PowerUpFields kJogSpeeds2 = {{1, 0x2000}, {2, 0x4000}, {3, kJogRamp}, {4, kJogRamp}};
const CatalogLayout::PowerUpFields kJogSpeeds4 = {{1, kJogRamp}, {2, kJogRamp}, {3, 0x2000},
                                                  {4, 0x4000},   {5, 0x8000},   {6, 0x10000}};

// The jogging layout of `fields` 32-bit values (4: two speeds; 6: four).
CatalogLayout Jogging(std::uint32_t from, std::uint32_t to, std::size_t fields)
{
    CatalogLayout layout = Layout(from, to, std::vector<std::uint8_t>(fields, 4));
    layout.powerUp = fields == 4 ? kJogSpeeds2 : kJogSpeeds4;
    return layout;
}

}  // namespace motion_engine_blocks
}  // namespace

const std::vector<CatalogBlock>& MotionEngineBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Start-up configuration: one 16-bit word.
        {0xC8, 0x20C8, true, {motion_engine_blocks::Layout(47, 54, {2})}},
        // Commands: the word; from 49 the code and its 16-bit argument.
        {0xC9, 0x20C9, true, {motion_engine_blocks::Layout(47, 48, {2}), motion_engine_blocks::Layout(49, 54, {2, 2})}},
        // Status: word, 32-bit value, three words and the state code; from
        // 49 word, value, status bits and state code.
        {0x29,
         0x2029,
         false,
         {motion_engine_blocks::Layout(47, 48, {2, 4, 2, 2, 2, 2}),
          motion_engine_blocks::Layout(49, 54, {2, 4, 2, 2})}},
        // Jogging: two speeds, acceleration, deceleration; from 52
        // acceleration, deceleration and four speeds, all 32-bit. Speeds are
        // counts per loop sample, accelerations counts per sample squared,
        // each with 16 fraction bits.
        {0x3E, 0x203E, true, {motion_engine_blocks::Jogging(49, 51, 4), motion_engine_blocks::Jogging(52, 54, 6)}},
    };
    return blocks;
}

}  // namespace drivesim

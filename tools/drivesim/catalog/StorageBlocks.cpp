// The drive's storage areas and its serial-encoder exchange: the user
// memory's pointers and 64-byte window, the motion-engine script area's
// download address and 256-byte window, the dynamic program, and the
// encoder's command and answer blocks. The memories behind the windows are
// DriveStorage's (DriveStorage.h); these are the blocks' sizes by level.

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

std::vector<std::uint8_t> Words(std::size_t count)
{
    return std::vector<std::uint8_t>(count, 2);
}

}  // namespace

const std::vector<CatalogBlock>& StorageBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // User memory: read and write pointers (byte addresses), and the
        // 64-byte window, from level 36.
        {0xDF, 0x20DF, true, {Layout(36, 54, {4, 4})}},
        {0xE0, 0x20E0, true, {Layout(36, 54, {64})}},
        // Serial encoder: command, address, word count and data word from
        // level 38 (level 37 gives the block no address).
        {0xD9, 0x20D9, true, {Layout(38, 54, Words(4))}},
        // Its answer: status, word count and three data words; nine data
        // words on levels 44 and 52 on.
        {0xDA, 0x20DA, false,
         {Layout(38, 43, Words(5)), Layout(44, 44, Words(11)), Layout(45, 51, Words(5)), Layout(52, 54, Words(11))}},
        // Motion-engine script area: the download address from level 47,
        // and its 256-byte window (one field; a width is one byte, so it is
        // told as two halves).
        {0xDD, 0x20DD, true, {Layout(47, 54, {4})}},
        {0xDE, 0x20DE, true, {Layout(47, 54, {128, 128})}},
        // The dynamic program: 28 words from level 49.
        {0xCA, 0x20CA, true, {Layout(49, 54, Words(28))}},
    };
    return blocks;
}

}  // namespace drivesim

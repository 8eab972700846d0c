// The drive's storage areas and its serial-encoder exchange: the user
// memory's pointers and 64-byte window, the motion-engine script area's
// download address and 256-byte window, the dynamic program, and the
// encoder's command and answer blocks. The memories behind the windows are
// DriveStorage's (DriveStorage.h); these are the blocks' sizes by level.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace storage_blocks {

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

}  // namespace storage_blocks
}  // namespace

const std::vector<CatalogBlock>& StorageBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // User memory: read and write pointers (byte addresses), and the
        // 64-byte window, from level 36.
        {0xDF, 0x20DF, true, {storage_blocks::Layout(36, 54, {4, 4})}},
        {0xE0, 0x20E0, true, {storage_blocks::Layout(36, 54, {64})}},
        // Serial encoder: command, address, word count and data word from
        // level 38 (level 37 gives the block no address).
        {0xD9, 0x20D9, true, {storage_blocks::Layout(38, 54, storage_blocks::Words(4))}},
        // Its answer: status, word count and three data words; nine data
        // words on levels 44 and 52 on.
        {0xDA,
         0x20DA,
         false,
         {storage_blocks::Layout(38, 43, storage_blocks::Words(5)),
          storage_blocks::Layout(44, 44, storage_blocks::Words(11)),
          storage_blocks::Layout(45, 51, storage_blocks::Words(5)),
          storage_blocks::Layout(52, 54, storage_blocks::Words(11))}},
        // Motion-engine script area: the download address from level 47,
        // and its 256-byte window (one field; a width is one byte, so it is
        // told as two halves).
        {0xDD, 0x20DD, true, {storage_blocks::Layout(47, 54, {4})}},
        {0xDE, 0x20DE, true, {storage_blocks::Layout(47, 54, {128, 128})}},
        // The dynamic program: 28 words from level 49.
        {0xCA, 0x20CA, true, {storage_blocks::Layout(49, 54, storage_blocks::Words(28))}},
    };
    return blocks;
}

}  // namespace drivesim

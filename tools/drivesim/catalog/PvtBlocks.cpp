// The PVT generator's blocks: its settings, the point stream (one 16-byte
// point a field), its status and, from level 11, the quick status word.
// What the generator does with the points is PvtGenerator's.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace pvt_blocks {

CatalogLayout Layout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> fields)
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes = std::move(fields);
    return layout;
}

}  // namespace pvt_blocks
}  // namespace

const std::vector<CatalogBlock>& PvtBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Settings: minimum points in buffer and input mode; the firing key
        // on levels 34 and 35 only.
        {0x48,
         0x2048,
         true,
         {pvt_blocks::Layout(1, 33, {2, 2}), pvt_blocks::Layout(34, 35, {2, 2, 2}),
          pvt_blocks::Layout(36, 54, {2, 2})}},
        // The point stream: five point fields, six from level 4.
        {0x47,
         0x2047,
         true,
         {pvt_blocks::Layout(1, 3, {16, 16, 16, 16, 16}), pvt_blocks::Layout(4, 54, {16, 16, 16, 16, 16, 16})}},
        // Status word and points held; the next sequence number from level 4.
        {0x1D, 0x201D, false, {pvt_blocks::Layout(1, 3, {2, 2}), pvt_blocks::Layout(4, 54, {2, 2, 2})}},
        // The quick status word.
        {0x0C, 0x200C, false, {pvt_blocks::Layout(11, 54, {2})}},
    };
    return blocks;
}

}  // namespace drivesim

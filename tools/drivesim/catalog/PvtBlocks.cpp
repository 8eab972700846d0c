// The PVT generator's blocks: its settings, the point stream (one 16-byte
// point a field), its status and, from level 11, the quick status word.
// What the generator does with the points is PvtGenerator's.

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

const std::vector<CatalogBlock>& PvtBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Settings: minimum points in buffer and input mode; the firing key
        // on levels 34 and 35 only.
        {0x48, 0x2048, true, {Layout(1, 33, {2, 2}), Layout(34, 35, {2, 2, 2}), Layout(36, 54, {2, 2})}},
        // The point stream: five point fields, six from level 4.
        {0x47, 0x2047, true,
         {Layout(1, 3, {16, 16, 16, 16, 16}), Layout(4, 54, {16, 16, 16, 16, 16, 16})}},
        // Status word and points held; the next sequence number from level 4.
        {0x1D, 0x201D, false, {Layout(1, 3, {2, 2}), Layout(4, 54, {2, 2, 2})}},
        // The quick status word.
        {0x0C, 0x200C, false, {Layout(11, 54, {2})}},
    };
    return blocks;
}

}  // namespace drivesim

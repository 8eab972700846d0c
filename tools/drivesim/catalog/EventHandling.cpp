// The drive's event-handling objects: response time (0x2064), event action
// (0x2065), recovery time (0x2066), time-out window (0x2067) and maximum
// recoveries (0x2068), each one unsigned 16-bit value per drive event. The
// number of events each object carries changes with the firmware.

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {

// `count` 16-bit fields from level `from` to level `to`.
CatalogLayout Words(std::uint32_t from, std::uint32_t to, std::size_t count)
{
    return CatalogLayout{from, to, std::vector<std::uint8_t>(count, 2)};
}

}  // namespace

const std::vector<CatalogBlock>& EventHandlingBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        {0x64, 0x2064, true,
         {Words(1, 1, 35), Words(2, 3, 32), Words(4, 5, 34), Words(6, 11, 35), Words(12, 24, 34),
          Words(25, 54, 35)}},
        {0x65, 0x2065, true,
         {Words(1, 3, 31), Words(4, 5, 35), Words(6, 10, 47), Words(11, 21, 49), Words(22, 23, 48),
          Words(24, 54, 49)}},
        {0x66, 0x2066, true,
         {Words(1, 3, 38), Words(4, 5, 40), Words(6, 11, 42), Words(12, 24, 34), Words(25, 54, 35)}},
        {0x67, 0x2067, true,
         {Words(1, 3, 35), Words(4, 5, 37), Words(6, 11, 38), Words(12, 24, 33), Words(25, 54, 34)}},
        {0x68, 0x2068, true,
         {Words(1, 3, 43), Words(4, 5, 46), Words(6, 11, 47), Words(12, 24, 41), Words(25, 53, 42),
          Words(54, 54, 43)}},
    };
    return blocks;
}

}  // namespace drivesim

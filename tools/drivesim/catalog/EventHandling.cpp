// The drive's event-handling objects: response time (0x2064), event action
// (0x2065), recovery time (0x2066), time-out window (0x2067) and maximum
// recoveries (0x2068), each one unsigned 16-bit value per drive event. The
// number of events each object carries changes with the firmware.

#include "tools/drivesim/catalog/CatalogAreas.h"

#include <utility>

namespace drivesim {

namespace {
namespace event_handling {

using PowerUp = std::vector<std::pair<std::uint8_t, std::uint32_t>>;

// `count` 16-bit fields from level `from` to level `to`, zero at power-up
// but for `powerUp`.
CatalogLayout Words(std::uint32_t from, std::uint32_t to, std::size_t count, PowerUp powerUp = {})
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes.assign(count, 2);
    layout.powerUp = std::move(powerUp);
    return layout;
}

// The actions a drive starts with, by sub-index: no event may hold a code
// its firmware does not take (0 is no action, and not every event takes
// it).
const PowerUp kActions1 = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {13, 1}, {15, 1}};
const PowerUp kActions4 = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {13, 1}, {15, 1}, {34, 2}, {35, 3}};
const PowerUp kActions6 = {{1, 1},  {2, 1},  {3, 1},  {5, 1},  {6, 1},  {13, 1}, {15, 1},
                           {34, 2}, {35, 3}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1},
                           {41, 1}, {42, 1}, {43, 1}, {44, 1}, {45, 4}, {46, 4}, {47, 15}};
const PowerUp kActions11 = {{1, 1},  {2, 1},  {3, 1},  {5, 1},  {6, 1},   {13, 1}, {15, 1}, {34, 2},
                            {35, 3}, {36, 1}, {37, 1}, {38, 1}, {39, 1},  {40, 1}, {41, 1}, {42, 1},
                            {43, 1}, {44, 1}, {45, 4}, {46, 4}, {47, 15}, {48, 2}, {49, 3}};
const PowerUp kActions12 = {{1, 1},  {2, 1},  {3, 1},  {5, 1},  {6, 1},   {13, 1}, {15, 1}, {34, 2},
                            {35, 3}, {36, 1}, {37, 1}, {38, 1}, {39, 1},  {40, 1}, {41, 1}, {42, 1},
                            {43, 1}, {44, 1}, {45, 4}, {46, 4}, {47, 10}, {48, 2}, {49, 3}};
const PowerUp kActions22 = {{1, 1},  {2, 1},  {3, 1},  {5, 1},   {6, 1},  {13, 1}, {15, 1}, {34, 2},
                            {35, 3}, {36, 1}, {37, 1}, {38, 1},  {39, 1}, {40, 1}, {41, 1}, {42, 1},
                            {43, 1}, {44, 1}, {45, 4}, {46, 10}, {47, 2}, {48, 3}};
const PowerUp kActions25 = {{1, 1},  {2, 1},  {3, 1},  {5, 1},   {6, 1},  {13, 1}, {15, 1}, {34, 2},
                            {35, 3}, {36, 1}, {37, 1}, {38, 1},  {39, 1}, {40, 1}, {41, 1}, {42, 1},
                            {43, 1}, {44, 1}, {45, 4}, {46, 10}, {47, 2}, {48, 3}, {49, 1}};

}  // namespace event_handling
}  // namespace

const std::vector<CatalogBlock>& EventHandlingBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        {0x64,
         0x2064,
         true,
         {event_handling::Words(1, 1, 35), event_handling::Words(2, 3, 32), event_handling::Words(4, 5, 34),
          event_handling::Words(6, 11, 35), event_handling::Words(12, 24, 34), event_handling::Words(25, 54, 35)}},
        {0x65,
         0x2065,
         true,
         {event_handling::Words(1, 3, 31, event_handling::kActions1),
          event_handling::Words(4, 5, 35, event_handling::kActions4),
          event_handling::Words(6, 10, 47, event_handling::kActions6),
          event_handling::Words(11, 11, 49, event_handling::kActions11),
          event_handling::Words(12, 21, 49, event_handling::kActions12),
          event_handling::Words(22, 23, 48, event_handling::kActions22),
          event_handling::Words(24, 24, 49, event_handling::kActions12),
          event_handling::Words(25, 54, 49, event_handling::kActions25)}},
        {0x66,
         0x2066,
         true,
         {event_handling::Words(1, 3, 38), event_handling::Words(4, 5, 40), event_handling::Words(6, 11, 42),
          event_handling::Words(12, 24, 34), event_handling::Words(25, 54, 35)}},
        {0x67,
         0x2067,
         true,
         {event_handling::Words(1, 3, 35), event_handling::Words(4, 5, 37), event_handling::Words(6, 11, 38),
          event_handling::Words(12, 24, 33), event_handling::Words(25, 54, 34)}},
        {0x68,
         0x2068,
         true,
         {event_handling::Words(1, 3, 43), event_handling::Words(4, 5, 46), event_handling::Words(6, 11, 47),
          event_handling::Words(12, 24, 41), event_handling::Words(25, 53, 42), event_handling::Words(54, 54, 43)}},
    };
    return blocks;
}

}  // namespace drivesim

// The 46 document templates in the order start-up registers them.

#include "app/shell/DocTemplateTable.h"

namespace kv_shell {

namespace {

constexpr UINT kViewIds[] = {
    672, 651, 131, 217, 649, 636, 345, 346, 141, 152, 628, 347, 348, 344, 349, 330, 629, 630, 631, 632, 633, 634, 635,
    637, 638, 639, 640, 303, 304, 655, 614, 613, 356, 641, 642, 643, 644, 645, 657, 627, 667, 670, 669, 138, 337, 612,
};

}  // namespace

std::span<const UINT> DocTemplateViewIds()
{
    return kViewIds;
}

}  // namespace kv_shell

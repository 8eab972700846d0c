#pragma once
// The table of each area of blocks, one function per area (each in its own
// file in this folder).

#include <vector>

#include "tools/drivesim/BlockCatalog.h"

namespace drivesim {

}  // namespace drivesim

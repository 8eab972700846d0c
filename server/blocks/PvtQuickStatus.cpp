#include "server/blocks/PvtQuickStatus.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPvtQuickStatus::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPvtQuickStatus::CPvtQuickStatus() : CParameterData(kTables) {}

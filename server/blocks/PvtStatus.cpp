#include "server/blocks/PvtStatus.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPvtStatus::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPvtStatus::CPvtStatus() : CParameterData(kTables) {}

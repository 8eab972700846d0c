#include "server/blocks/CamTableEntryCommandOne.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCamTableEntryCommandOne::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCamTableEntryCommandOne::CCamTableEntryCommandOne() : CParameterData(kTables) {}

#include "server/blocks/CamTableEntryCommandTwo.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCamTableEntryCommandTwo::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCamTableEntryCommandTwo::CCamTableEntryCommandTwo() : CParameterData(kTables) {}

#include "server/blocks/ScopeData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CScopeData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CScopeData::CScopeData() : CParameterData(kTables) {}

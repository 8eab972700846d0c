#include "server/blocks/CurrentLoopData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCurrentLoopData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCurrentLoopData::CCurrentLoopData() : CParameterData(kTables) {}

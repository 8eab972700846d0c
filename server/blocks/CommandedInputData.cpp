#include "server/blocks/CommandedInputData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCommandedInputData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCommandedInputData::CCommandedInputData() : CParameterData(kTables) {}

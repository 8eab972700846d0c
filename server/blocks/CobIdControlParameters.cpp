#include "server/blocks/CobIdControlParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCobIdControlParameters::kBlockId,
    .members = {},
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CCobIdControlParameters::CCobIdControlParameters() : CParameterData(kTables) {}

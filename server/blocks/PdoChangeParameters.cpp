#include "server/blocks/PdoChangeParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPdoChangeParameters::kBlockId,
    .members = {},
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CPdoChangeParameters::CPdoChangeParameters() : CParameterData(kTables) {}

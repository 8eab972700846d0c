#include "server/blocks/TpdoTimerParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CTpdoTimerParameters::kBlockId,
    .members = {},
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CTpdoTimerParameters::CTpdoTimerParameters() : CParameterData(kTables) {}

#include "server/blocks/VoltageModeParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVoltageModeParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVoltageModeParameters::CVoltageModeParameters() : CParameterData(kTables) {}

#include "server/blocks/BiquadFilterParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CBiquadFilterParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CBiquadFilterParameters::CBiquadFilterParameters() : CParameterData(kTables) {}

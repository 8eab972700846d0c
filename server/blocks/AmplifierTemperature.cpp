#include "server/blocks/AmplifierTemperature.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAmplifierTemperature::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAmplifierTemperature::CAmplifierTemperature() : CParameterData(kTables) {}

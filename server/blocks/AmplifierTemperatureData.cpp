#include "server/blocks/AmplifierTemperatureData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAmplifierTemperatureData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAmplifierTemperatureData::CAmplifierTemperatureData() : CParameterData(kTables) {}

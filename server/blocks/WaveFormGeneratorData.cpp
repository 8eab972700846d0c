#include "server/blocks/WaveFormGeneratorData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CWaveFormGeneratorData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CWaveFormGeneratorData::CWaveFormGeneratorData() : CParameterData(kTables) {}

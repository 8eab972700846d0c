#include "server/blocks/SinCosEncoder.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSinCosEncoder::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSinCosEncoder::CSinCosEncoder() : CParameterData(kTables) {}

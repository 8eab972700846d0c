#include "server/blocks/DigitalOutputData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDigitalOutputData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDigitalOutputData::CDigitalOutputData() : CParameterData(kTables) {}

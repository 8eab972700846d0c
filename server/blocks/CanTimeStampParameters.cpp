#include "server/blocks/CanTimeStampParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCanTimeStampParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCanTimeStampParameters::CCanTimeStampParameters() : CParameterData(kTables) {}

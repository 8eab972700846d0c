#include "server/blocks/InternalCLValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CInternalCLValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CInternalCLValues::CInternalCLValues() : CParameterData(kTables) {}

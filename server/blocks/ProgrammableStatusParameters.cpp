#include "server/blocks/ProgrammableStatusParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CProgrammableStatusParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CProgrammableStatusParameters::CProgrammableStatusParameters() : CParameterData(kTables) {}

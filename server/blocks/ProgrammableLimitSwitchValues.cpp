#include "server/blocks/ProgrammableLimitSwitchValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CProgrammableLimitSwitchValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CProgrammableLimitSwitchValues::CProgrammableLimitSwitchValues() : CParameterData(kTables) {}

#include "server/blocks/ProgrammableLimitSwitchConfig.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CProgrammableLimitSwitchConfig::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CProgrammableLimitSwitchConfig::CProgrammableLimitSwitchConfig() : CParameterData(kTables) {}

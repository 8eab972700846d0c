#include "server/blocks/CanOpenCommands.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCanOpenCommands::kBlockId,
    .members = {},
    .levels = {},
    .usesFamilyLevels = 1,
});

}  // namespace

CCanOpenCommands::CCanOpenCommands() : CParameterData(kTables) {}

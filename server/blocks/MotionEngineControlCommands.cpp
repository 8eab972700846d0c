#include "server/blocks/MotionEngineControlCommands.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CMotionEngineControlCommands::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CMotionEngineControlCommands::CMotionEngineControlCommands() : CParameterData(kTables) {}

#include "server/blocks/MotionEngineConfCommand.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CMotionEngineConfCommand::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CMotionEngineConfCommand::CMotionEngineConfCommand() : CParameterData(kTables) {}

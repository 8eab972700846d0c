#include "server/blocks/MotionEngineStatus.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CMotionEngineStatus::kBlockId,
    .members = {},
    .levels = {},
    .marksProjectModified = false,
});

}  // namespace

CMotionEngineStatus::CMotionEngineStatus() : CParameterData(kTables) {}

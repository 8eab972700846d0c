#include "server/blocks/MotionEngineDynamicProgram.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CMotionEngineDynamicProgram::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CMotionEngineDynamicProgram::CMotionEngineDynamicProgram() : CParameterData(kTables) {}

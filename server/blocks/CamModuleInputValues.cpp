#include "server/blocks/CamModuleInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCamModuleInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCamModuleInputValues::CCamModuleInputValues() : CParameterData(kTables) {}

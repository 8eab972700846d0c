#include "server/blocks/PwmAndDirectionInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CPwmAndDirectionInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CPwmAndDirectionInputValues::CPwmAndDirectionInputValues() : CParameterData(kTables) {}

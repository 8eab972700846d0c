#include "server/blocks/AuxiliaryInputValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAuxiliaryInputValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAuxiliaryInputValues::CAuxiliaryInputValues() : CParameterData(kTables) {}

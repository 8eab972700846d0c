#include "server/blocks/AuxiliaryInputs.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAuxiliaryInputs::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAuxiliaryInputs::CAuxiliaryInputs() : CParameterData(kTables) {}

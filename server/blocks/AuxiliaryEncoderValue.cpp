#include "server/blocks/AuxiliaryEncoderValue.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAuxiliaryEncoderValue::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAuxiliaryEncoderValue::CAuxiliaryEncoderValue() : CParameterData(kTables) {}

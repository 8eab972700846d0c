#include "server/blocks/AnalogOutValue.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CAnalogOutValue::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CAnalogOutValue::CAnalogOutValue() : CParameterData(kTables) {}

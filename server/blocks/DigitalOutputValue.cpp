#include "server/blocks/DigitalOutputValue.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDigitalOutputValue::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDigitalOutputValue::CDigitalOutputValue() : CParameterData(kTables) {}

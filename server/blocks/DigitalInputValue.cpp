#include "server/blocks/DigitalInputValue.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CDigitalInputValue::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CDigitalInputValue::CDigitalInputValue() : CParameterData(kTables) {}

#include "server/blocks/VoltageModeValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CVoltageModeValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CVoltageModeValues::CVoltageModeValues() : CParameterData(kTables) {}

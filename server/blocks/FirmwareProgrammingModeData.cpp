#include "server/blocks/FirmwareProgrammingModeData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFirmwareProgrammingModeData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFirmwareProgrammingModeData::CFirmwareProgrammingModeData() : CParameterData(kTables) {}

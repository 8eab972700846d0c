#include "server/blocks/ProgramCheckSumData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CProgramCheckSumData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CProgramCheckSumData::CProgramCheckSumData() : CParameterData(kTables) {}

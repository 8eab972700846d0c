#include "server/blocks/ProgrammableStatusParameters.h"

#include "server/blocks/ArrayMembers.h"

namespace {

using B = CProgrammableStatusParameters;

constexpr auto kMembers = ArrayMembers<&B::conditions, B::kConditionCount>(0x4C0000, wire::kU16, wire::kU16);

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CProgrammableStatusParameters::CProgrammableStatusParameters() : CParameterData(kTables) {}

#include "server/blocks/UserMemoryStorage.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CUserMemoryStorage::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CUserMemoryStorage::CUserMemoryStorage() : CParameterData(kTables) {}

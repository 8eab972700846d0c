#include "server/blocks/UserMemoryStorageAddress.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CUserMemoryStorageAddress::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CUserMemoryStorageAddress::CUserMemoryStorageAddress() : CParameterData(kTables) {}

#include "server/blocks/SequenceDownloadAddress.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSequenceDownloadAddress::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSequenceDownloadAddress::CSequenceDownloadAddress() : CParameterData(kTables) {}

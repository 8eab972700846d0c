#include "server/blocks/SequenceDownloadData.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CSequenceDownloadData::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CSequenceDownloadData::CSequenceDownloadData() : CParameterData(kTables) {}

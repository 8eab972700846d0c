#include "server/blocks/CaptureValues.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CCaptureValues::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CCaptureValues::CCaptureValues() : CParameterData(kTables) {}

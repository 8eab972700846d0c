#include "server/blocks/RealTimeTriggerConfiguration.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CRealTimeTriggerConfiguration::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CRealTimeTriggerConfiguration::CRealTimeTriggerConfiguration() : CParameterData(kTables) {}

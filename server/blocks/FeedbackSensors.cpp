#include "server/blocks/FeedbackSensors.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CFeedbackSensors::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CFeedbackSensors::CFeedbackSensors() : CParameterData(kTables) {}

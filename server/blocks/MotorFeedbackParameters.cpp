#include "server/blocks/MotorFeedbackParameters.h"

#include "server/params/ParameterTables.h"

namespace {

constexpr BlockTables kTables = DeclareBlock({
    .blockId = CMotorFeedbackParameters::kBlockId,
    .members = {},
    .levels = {},
});

}  // namespace

CMotorFeedbackParameters::CMotorFeedbackParameters() : CParameterData(kTables) {}

#include "server/blocks/MotorFeedbackParameters.h"

#include "server/params/ParameterTables.h"

namespace {

using B = CMotorFeedbackParameters;

constexpr MemberDecl kMembers[] = {
    {0x420001, wire::kS32, wire::kDouble, Member<&B::maximumPhaseDetectionCurrent>},
    {0x420006, wire::kU16, wire::kU16, Member<&B::serialEncoderType>},
    {0x420007, wire::kU16, wire::kU16, Member<&B::positionInterpolation>},
    {0x420010, wire::kU16, wire::kU16, Member<&B::serialEncoderResolution>},
    {0x420015, wire::kU16, wire::kU16, Member<&B::serialEncoderFormat>},
};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = {},
});

}  // namespace

CMotorFeedbackParameters::CMotorFeedbackParameters() : CParameterData(kTables) {}

void CMotorFeedbackParameters::ApplySerialEncoderDefaults(uint32_t feedbackType)
{
    serialEncoderType = 1;
    positionInterpolation = 0;
    serialEncoderResolution = 16;
    serialEncoderFormat = 16;
    if (feedbackType == 6) {
        serialEncoderType = 3;
        positionInterpolation = 8;
    } else if (feedbackType == 7) {
        serialEncoderType = 4;
        positionInterpolation = 8;
        serialEncoderFormat = 254;
    }
}

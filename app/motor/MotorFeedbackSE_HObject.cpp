/*
 * Uses the same factors as the sine encoder class, 256 for commutation and 4 for encoder
 * resolution, and shares its unit text through SineCycleUnits.
 */
#include "app/motor/MotorFeedbackSE_HObject.h"

#include "app/motor/MotorFeedbackSEObject.h"

CMotorFeedbackSE_HObject::CMotorFeedbackSE_HObject() = default;

CMotorFeedbackSE_HObject::~CMotorFeedbackSE_HObject() = default;

int CMotorFeedbackSE_HObject::GetCommutationCountsPerLine()
{
    return 256;
}

int CMotorFeedbackSE_HObject::GetEncoderCountsPerLine()
{
    return 4;
}

std::string CMotorFeedbackSE_HObject::GetResolutionUnits()
{
    return SineCycleUnits(MotorIsLinear(), PolePitchDistance());
}

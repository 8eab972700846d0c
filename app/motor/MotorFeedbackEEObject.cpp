/*
 * Gives the base class an incremental encoder's factor of four counts per line, for commutation
 * and encoder resolution alike, with a matching unit text.
 */
#include "app/motor/MotorFeedbackEEObject.h"

CMotorFeedbackEEObject::CMotorFeedbackEEObject() = default;

CMotorFeedbackEEObject::~CMotorFeedbackEEObject() = default;

int CMotorFeedbackEEObject::GetCommutationCountsPerLine()
{
    return 4;
}

int CMotorFeedbackEEObject::GetEncoderCountsPerLine()
{
    return 4;
}

std::string CMotorFeedbackEEObject::GetResolutionUnits()
{
    if (!MotorIsLinear())
        return "lines/rev";
    return "lines/" + PolePitchDistance();
}

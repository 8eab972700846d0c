/*
 * Gives the base class a sine encoder's two different factors, 256 counts per cycle for
 * commutation but 4 for the encoder resolution, and builds the unit text for sine cycles.
 */
#include "app/motor/MotorFeedbackSEObject.h"

CMotorFeedbackSEObject::CMotorFeedbackSEObject() = default;

CMotorFeedbackSEObject::~CMotorFeedbackSEObject() = default;

int CMotorFeedbackSEObject::GetCommutationCountsPerLine()
{
    return 256;
}

int CMotorFeedbackSEObject::GetEncoderCountsPerLine()
{
    return 4;
}

std::string CMotorFeedbackSEObject::GetResolutionUnits()
{
    return SineCycleUnits(MotorIsLinear(), PolePitchDistance());
}

std::string SineCycleUnits(bool linear, std::string distance)
{
    if (!linear)
        return "cycles/rev";
    // A distance of "inches" gives "cycles/inch"; other texts, such as "mm", stay as they are.
    if (const std::size_t plural = distance.find("inches"); plural != std::string::npos)
        distance.replace(plural, 6, "inch");
    return "cycles/" + distance;
}

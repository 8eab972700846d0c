#pragma once

#include "app/motor/MotorFeedbackObject.h"

// A sine encoder: 256 commutation counts per sine cycle.
class CMotorFeedbackSEObject : public CMotorFeedbackObject {
public:
    CMotorFeedbackSEObject();
    ~CMotorFeedbackSEObject() override;

    std::string GetResolutionUnits() override;
    int GetCommutationCountsPerLine() override;
    int GetEncoderCountsPerLine() override;
};

// The unit of a sine encoder's resolution: per revolution, or per the linear
// motor's pole-pitch distance (singular "inch").
std::string SineCycleUnits(bool linear, std::string distance);

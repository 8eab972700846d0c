#pragma once

#include "app/motor/MotorFeedbackObject.h"

// A sine encoder on the option with halls: 256 commutation counts per sine cycle.
class CMotorFeedbackSE_HObject : public CMotorFeedbackObject {
public:
    CMotorFeedbackSE_HObject();
    ~CMotorFeedbackSE_HObject() override;

    std::string GetResolutionUnits() override;
    int GetCommutationCountsPerLine() override;
    int GetEncoderCountsPerLine() override;
};

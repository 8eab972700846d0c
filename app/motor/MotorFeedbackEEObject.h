#pragma once

#include "app/motor/MotorFeedbackObject.h"

// An incremental encoder: four counts per line.
class CMotorFeedbackEEObject : public CMotorFeedbackObject {
public:
    CMotorFeedbackEEObject();
    ~CMotorFeedbackEEObject() override;

    std::string GetResolutionUnits() override;
    int GetCommutationCountsPerLine() override;
    int GetEncoderCountsPerLine() override;
};

#pragma once

// The application's side of the motor library: the option code and the
// commutation defaults come from the one application object.

#include "app/motor/MotorServices.h"

class CKavelin300App;

class CAppMotorServices : public IMotorServices {
public:
    explicit CAppMotorServices(CKavelin300App& app) : app_(app) {}

    int GetOptionCode() override;
    void InitMotorCommutationFields(CommutationSettings& settings) override;
    bool WriteSourceDependentData() override;
    bool IsDriveEnabled() override;
    void StoreToDrive() override;
    void UpdateAllDocuments(CView* sender) override;
    void SetMotorViewOpen(bool open) override;
    bool IsHomingActive() override;
    bool IsPhaseDetectActive() override;
    int GetResolverResolution() override;
    bool IsEngineeringMode() override;
    std::string GetProductName() override;
    qvx_drive::IDriveClock* GetDriveClock() override;
    qvx_drive::PhaseDetectCommander* GetPhaseDetectCommander() override;
    void StoreToDriveAsking() override;
    void UpdateCaptionBar() override;

private:
    CKavelin300App& app_;
};

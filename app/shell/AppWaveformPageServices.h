/*
 * Adapts the application object to the interface through which the waveform page asks for drive
 * state, unit conversions and the server, so the page can work without knowing the application
 * class.
 */
#pragma once

// The application's side of the waveform generator page: every question the
// page asks goes to the one application object.

#include "app/loops/WaveformPageServices.h"

// A forward declaration is enough here because the class only stores a reference; code that calls
// into the application needs the full definition.
class CKavelin300App;

class CAppWaveformPageServices : public IWaveformPageServices {
public:
    explicit CAppWaveformPageServices(CKavelin300App& app) : app_(app) {}

    void GetPellix(CComPtr<IPellix>& pellix) override;
    void SetProjectModified() override;
    bool HasExclusiveAccess() override;
    int GetActiveDriveMode() override;
    void GetCurrentScaling(double& scaling) override;
    bool IsHomingActive() override;
    bool IsPhaseDetectActive() override;
    bool IsDriveEnabled() override;
    int GetMotionEngineStatus() override;
    double ToDrivePosition(double value) override;
    double ToDisplayPosition(double value) override;
    double ToDriveVelocity(double value) override;
    double DriveUnitToDisplay(double value) override;
    double MotorPageToDriveVelocity(double value) override;
    std::string GetPositionUnitLabel() override;
    std::string GetVelocityUnitLabel() override;
    qvx_drive::IDriveClock& GetDriveClock() override;

private:
    // Not owned: the application must outlive this object.
    CKavelin300App& app_;
};

#pragma once

// The application's side of the Motion Panel: the commanders and the drive
// enabled state come from the one application object.

#include "app/motion/MotionPanelServices.h"

class CKavelin300App;

class CAppMotionPanelServices : public IMotionPanelServices {
public:
    explicit CAppMotionPanelServices(CKavelin300App& app) : app_(app) {}

    qvx_drive::HomeCommander* GetHomeCommander() override;
    qvx_drive::JogCommander* GetJogCommander() override;
    qvx_drive::MotionEngineCommander* GetMotionEngineCommander() override;
    qvx_drive::PVTCommander* GetPVTCommander() override;
    qvx_drive::MotionCache* GetMotionCache() override;
    bool IsDriveEnabled() override;

private:
    CKavelin300App& app_;
};

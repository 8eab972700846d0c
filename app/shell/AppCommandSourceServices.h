#pragma once

// The application's side of the command source view and its limiter page:
// every question goes to the one application object and its main frame.

#include "app/loops/CommandSourceServices.h"

class CKavelin300App;

class CAppCommandSourceServices : public ICommandSourceServices {
public:
    explicit CAppCommandSourceServices(CKavelin300App& app) : app_(app) {}

    bool IsHardwareType2() override;
    bool IsPrivateLabel() override;
    bool IsOrvaneEnabled() override;
    void SetOrvaneEnabled(bool enabled) override;
    bool TurnOffOpenScope() override;
    void UpdateCaptionBar() override;

private:
    CKavelin300App& app_;
};

#pragma once

// The application's side of the "AutoComm" page: the motion engine and the
// drive's active events come from the one application object.

#include "app/motor/AutoCommServices.h"

class CKavelin300App;

class CAppAutoCommServices : public IAutoCommServices {
public:
    explicit CAppAutoCommServices(CKavelin300App& app) : app_(app) {}

    bool IsMotionEngineOn() override;
    std::vector<int> GetActiveEvents() override;

private:
    CKavelin300App& app_;
};

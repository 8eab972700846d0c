/*
 * Fixes the shared gains view to gain set 1; all behaviour is inherited.
 */
#pragma once

#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/LoopGainsView.h"
#include "platform/ui/RuntimeClass.h"

class CLoopGains1View : public CLoopGainsView {
    DECLARE_DYNCREATE(CLoopGains1View)

public:
    CLoopGains1View() : CLoopGainsView(1) {}
};

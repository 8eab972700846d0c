/*
 * Fixes the shared gains view to gain set 0; all behaviour is inherited.
 */
#pragma once

#include "app/framework/editing/QVXSetupView.h"
#include "app/loops/LoopGainsView.h"
#include "platform/ui/RuntimeClass.h"

class CLoopGains0View : public CLoopGainsView {
    DECLARE_DYNCREATE(CLoopGains0View)

public:
    CLoopGains0View() : CLoopGainsView(0) {}
};

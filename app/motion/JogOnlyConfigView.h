/*
 * Declares a move configuration view that differs from CMoveConfigView in the selection its
 * constructor passes.
 */
#pragma once

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/MotionViewSelection.h"
#include "app/motion/MoveConfigView.h"
#include "platform/ui/RuntimeClass.h"

class CJogOnlyConfigView : public CMoveConfigView {
    DECLARE_MESSAGE_MAP()
    DECLARE_DYNCREATE(CJogOnlyConfigView)

public:
    CJogOnlyConfigView();
};

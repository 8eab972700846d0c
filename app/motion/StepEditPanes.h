#pragma once

// The panes of the sequence step editors, each bound to its step editor:
// the generic pane (the comment only), the Set/Clear, start, jump and label
// panes, the If/Then panes with their outcome and target, and the wait
// panes, four of which embed the time-out sub-pane. The sequence view
// creates the pane that its editor's template id names.

#include "app/motion/ActionEditPane.h"
#include "app/motion/CtrlLogicBitEditPane.h"
#include "app/motion/CtrlOutputEditPane.h"
#include "app/motion/SeqStartEditPane.h"
#include "app/motion/StepJumpEditPane.h"
#include "app/motion/StepLabelEditPane.h"
#include "app/motion/TestEditPane.h"
#include "app/motion/TestEventEditPane.h"
#include "app/motion/TestInputEditPane.h"
#include "app/motion/TestLogicBitEditPane.h"
#include "app/motion/WaitBitEditPane.h"
#include "app/motion/WaitEventEditPane.h"
#include "app/motion/WaitInputEditPane.h"
#include "app/motion/WaitLimiterEditPane.h"
#include "app/motion/WaitTimeEditPane.h"
#include "app/motion/WaitTimeoutEditPane.h"
#include "app/motion/WaitUserBitEditPane.h"
#include "app/motion/WaitValueEditPane.h"

// A new pane for the template id (the caller's, not yet created), or null
// for an id no step pane has.
std::unique_ptr<CActionEditPane> CreateActionEditPane(int templateId, CWnd* parent);

#pragma once

// The step editors of the sequence editor, one per palette leaf: Set/Clear
// of an output or a logic bit, start of a sequence, jump and label, the
// If/Then tests of an event, an input or a logic bit, and the waits for an
// event, an input, a user bit, a value or a time. Enumerated numbers are
// 0-based; the texts of inputs, outputs and user bits count from 1, those
// of logic bits from 0. State fields are 1 "Set" and 0 "Clear".

#include "app/motion/CtrlLogicBitEditor.h"
#include "app/motion/CtrlOutputEditor.h"
#include "app/motion/SeqStartEditor.h"
#include "app/motion/StepJumpEditor.h"
#include "app/motion/StepLabelEditor.h"
#include "app/motion/TestEditor.h"
#include "app/motion/TestEventEditor.h"
#include "app/motion/TestInputEditor.h"
#include "app/motion/TestLogicBitEditor.h"
#include "app/motion/WaitBitEditor.h"
#include "app/motion/WaitEventEditor.h"
#include "app/motion/WaitInputEditor.h"
#include "app/motion/WaitLimiterEditor.h"
#include "app/motion/WaitTimeEditor.h"
#include "app/motion/WaitUserBitEditor.h"
#include "app/motion/WaitValueEditor.h"

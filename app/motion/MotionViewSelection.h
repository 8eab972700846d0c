#pragma once
// What OpenView tells the motion views it opens or activates: the indexing
// view selects the index the caller asked for, the sequencing view the
// sequence held in the process-wide requested-sequence number. The motion
// views implement these interfaces.

#include "app/motion/IndexSelectingView.h"
#include "app/motion/SequenceSelectingView.h"

#pragma once
// The program's process-wide flags: set on the user-interface thread during
// start-up (and cleared again at shut-down), read anywhere afterwards.

#include "platform/ui/UiDefs.h"

// The hidden engineering mode is on.
void SetEngineeringMode(BYTE on);
BYTE IsEngineeringMode();
// The private-label texts are in force.
void SetPrivateLabel(BYTE on);
BYTE IsPrivateLabel();
// The sequence the main frame asks the sequencing view to select.
void SetRequestedSequence(int sequence);
int GetRequestedSequence();

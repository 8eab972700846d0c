#pragma once
// The program's calls of the two server methods that switch the drive's
// active mode. Every window that leaves or sets a mode goes through them: a
// failed HRESULT raises the program's COM error exception with the IPellix
// interface id, and the method's own result is handed back for the caller to
// look at or not.

#include "interfaces/IPellix.h"

namespace kv_drive {

// IPellix::SetActiveDriveMode with the whole record and the update option;
// the method's result.
LONG SetActiveDriveMode(IPellix& pellix, ActiveDriveMode mode, DriveUpdateOptions option);

// IPellix::EnterMode: enter (non-zero) or leave (0) the mode in the given
// loop configuration; the method's result.
LONG EnterMode(IPellix& pellix, EnterModes mode, LoopConfigurations loopConfiguration, LONG enter);

}  // namespace kv_drive

#pragma once

// How the network settings view and its panes report a failed call of the
// drive-access server: the error's text in an error box. Nothing else of the
// handler that caught it runs on.

#include "platform/com/ComError.h"

void ReportNetworkComError(const _com_error& error);

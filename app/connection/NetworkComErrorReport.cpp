/*
 * Shows a caught COM error's description in a modal box.
 */
#include "app/connection/NetworkComErrorReport.h"

#include "platform/ui/MessageBoxService.h"

void ReportNetworkComError(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

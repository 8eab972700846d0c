/*
 * Forwards two mode calls to the server, turning a failed HRESULT into an exception and returning
 * the method's own result unjudged.
 */
#include "app/connection/DriveModeCalls.h"

#include "platform/com/ComError.h"

namespace kv_drive {

LONG SetActiveDriveMode(IPellix& pellix, ActiveDriveMode mode, DriveUpdateOptions option)
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.SetActiveDriveMode(mode, option, &result), IID_IPellix);
    return result;
}

LONG EnterMode(IPellix& pellix, EnterModes mode, LoopConfigurations loopConfiguration, LONG enter)
{
    // Returned as 0 if the call succeeds without writing it.
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix.EnterMode(mode, loopConfiguration, enter, &result), IID_IPellix);
    return result;
}

}  // namespace kv_drive

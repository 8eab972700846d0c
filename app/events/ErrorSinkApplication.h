#pragma once

#include "platform/ui/UiDefs.h"

struct IPellix;

// What the error notification sink needs of the application: the server,
// the user's access level and the main frame's reconnect timer. Called on
// the user-interface thread only.
class IErrorSinkApplication {
public:
    // The application's server with a reference of the caller's own (the
    // caller releases it); null while there is no server.
    virtual IPellix* GetPellix() = 0;
    // Stores the user's access level (and tells the drive, as the
    // application decides).
    virtual void SetAccessLevel(int level) = 0;
    // The main frame window the reconnect timer runs on (timer id 0).
    virtual HWND GetMainFrameWindow() = 0;
    // The reconnect timer's procedure: kills its timer and reconnects the drive.
    virtual TIMERPROC GetReconnectTimerProc() = 0;
    // Whether a page's apply already told the user that the link to the
    // drive was lost while its writes were served; taking it clears it. The
    // sink then says nothing more of that loss.
    virtual bool TakeToldLinkLoss() { return false; }

protected:
    ~IErrorSinkApplication() = default;
};

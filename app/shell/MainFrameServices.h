#pragma once
// What the application asks of its main frame when it opens views, shows the
// connection state and reconnects. CMainFrame implements it; the defaults
// below answer while the application has no such frame (before the frame is
// made, after it is gone, or under a window of another kind): every switch is
// allowed, no tab group is arranged, the other documents except "Scope" and
// "Help" are closed, and no drive is enabled.

#include "platform/ui/UiDefs.h"

class CDocument;
class CDynamicHelpViewBar;

class IMainFrameServices {
public:
    virtual ~IMainFrameServices() = default;

    // Whether the current views may be left for an ordinary view.
    virtual bool CanSwitchView() { return true; }
    // Activates the tab group of the view's kind (pinned: help or scope).
    virtual void ActivateTabGroup(bool) {}
    virtual void ArrangeTabGroups(bool) {}
    // Once an ordinary view has opened beside the pinned one: the pinned
    // group's width for the views now open.
    virtual void PlacePinnedGroup() {}
    // Closes the open documents other than `keep` and the pinned ones.
    virtual void CloseOtherViews(CDocument* keep);
    // Re-queries and shows the connection indicator. Without a frame: nothing
    // to show.
    virtual void SetConnectionState() {}
    // The frame's drive-enabled flag. Without a frame: never enabled.
    virtual bool IsDriveEnabled() { return false; }
    // The timer procedure that finishes a connection. Without a frame: one
    // that only kills its timer.
    virtual TIMERPROC GetPostConnectTimerProc();
    // The help bar, when the frame has one.
    virtual CDynamicHelpViewBar* GetHelpBar() { return nullptr; }
};

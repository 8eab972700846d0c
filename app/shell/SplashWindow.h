#pragma once
// The splash window: the splash bitmap whole in a borderless window, centred
// over its parent or the screen, until its display time has passed or
// start-up hides it. At most one exists at a time.

#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"

class CSplashWindow : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT_PTR kCreateTimerId = 1;
    static constexpr UINT_PTR kShowTimerId = 25644;

    // Shows the splash, creating it when none exists; a display time of 0
    // keeps it until HideSplash. A missing bitmap gives no splash.
    static void ShowSplash(CWnd* pParentWnd, UINT displayTimeMs);
    // Destroys the splash when there is one, then repaints the main window.
    static void HideSplash();
    // The splash shown now, or null.
    static CSplashWindow* Current();

    ~CSplashWindow() override;

protected:
    void OnTimer(UINT_PTR nIDEvent);
    void PostNcDestroy() override;

private:
    CSplashWindow() = default;
    BOOL CreateSplash(CWnd* pParentWnd);

    CStatic m_picture;
};

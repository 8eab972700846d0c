#pragma once
// The UI thread's window bookkeeping: handles and widgets of the live windows,
// the queue for posted messages, focus notifications and the keyboard
// pre-translate chain. Created on the UI thread with the first window.

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/UiDefs.h"

class CWnd;
class QObject;
class QWidget;
class QPalette;
class QEvent;
class QKeyEvent;
class QSinglePointEvent;

class CWindowManager {
public:
    // The manager of the UI thread; created on first use, which must be on the
    // thread that runs QApplication.
    static CWindowManager& Instance();
    // The manager when it exists (any thread); null before the first window.
    static CWindowManager* Existing();

    HWND Register(CWnd* wnd, QWidget* widget);
    void Rebind(HWND hWnd, CWnd* wnd);
    void Unregister(HWND hWnd);

    CWnd* FromHandle(HWND hWnd) const;
    CWnd* FromWidgetExact(const QObject* widget) const;
    CWnd* FromWidgetOrAncestor(const QWidget* widget) const;
    bool IsLive(HWND hWnd) const;

    bool Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    UINT RegisterMessage(const std::string& name);
    bool IsUiThread() const;

    // Walks the pre-translate chain from msg->hwnd up to its top-level window,
    // then the application hook. True when a window swallowed the message.
    bool PreTranslate(MSG* msg);
    // The hook that sees what no window swallowed (the application object's
    // accelerators); empty by default.
    void SetPreTranslateHook(std::function<bool(MSG*)> hook);

    // Screen position of the last mouse button message.
    void NoteMousePosition(int x, int y)
    {
        m_mouseX = x;
        m_mouseY = y;
    }
    DWORD LastMousePosition() const { return static_cast<DWORD>((m_mouseX & 0xFFFF) | ((m_mouseY & 0xFFFF) << 16)); }

    // The window that holds the mouse (SetCapture); null for none.
    void SetCapture(HWND hWnd);
    HWND Capture() const { return m_capture; }
    // Called by the default processing of an input message: the widget gets
    // the Qt event the message came from.
    void PassInputToWidget() { m_passInput = true; }

    // Internal entry points of the event hub.
    bool HandleKeyEvent(QWidget* receiver, QKeyEvent* event);
    // A mouse or wheel event on its way to a widget (seen once, at the first
    // widget that receives it).
    bool HandleMouseEvent(QWidget* receiver, QSinglePointEvent* event);
    // A window's widget is about to paint: WM_PAINT first; true when the
    // window painted it (its handler did not call Default()).
    bool HandlePaintEvent(QWidget* widget);
    // A control (or dialog) about to be polished or painted: WM_CTLCOLOR to the
    // window that chooses its colours, applied to its palette.
    void AskControlColors(QWidget* widget);
    // The program set a control's own colours: the palette it is drawn with
    // and the one it returns to when its parent stops choosing colours.
    static void SetOwnPalette(QWidget* widget, const QPalette& palette);
    // Resize, show and hide of a window's widget.
    void HandleGeometryEvent(QWidget* widget, QEvent* event);
    void HandleFocusChange(QWidget* now);
    // A top-level window was deactivated: a window inside it that held the
    // mouse (capture or a button held) loses it with WM_CAPTURECHANGED.
    void HandleWindowDeactivate(QWidget* window);
    // The application became active or inactive: on leaving, the window that
    // held the mouse loses it; then every window gets WM_ACTIVATEAPP.
    void HandleApplicationState(bool active);
    void DeliverPosted(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    CWindowManager();
    // The holder of the mouse (capture, else the window a button was pressed
    // on) loses it; `taker` is the window that takes the capture, if any.
    void LoseMouse(HWND taker);

    mutable std::mutex m_mutex;
    std::unordered_map<HWND, CWnd*> m_byHandle;
    std::unordered_map<const QObject*, HWND> m_byWidget;
    std::uintptr_t m_nextHandle = 0x1000;
    std::unordered_map<std::string, UINT> m_registered;
    HWND m_trackedFocus = nullptr;
    bool m_synthesizing = false;
    std::function<bool(MSG*)> m_hook;
    QObject* m_hub = nullptr;
    int m_mouseX = 0;
    int m_mouseY = 0;
    HWND m_capture = nullptr;
    HWND m_pressTarget = nullptr;  // gets the mouse while a button is held
    bool m_applicationActive = true;
    bool m_passInput = false;
    // The last mouse event handled: Qt hands a copy of it to each parent
    // widget while it propagates.
    struct SeenMouse {
        int type = 0;
        std::uint64_t timestamp = 0;
        int x = 0;
        int y = 0;
        int buttons = 0;
    } m_lastMouse;

    // Sends an input message to its window after the pre-translate chain. True
    // when the window kept it from its widget.
    bool DispatchInput(MSG& msg);
};

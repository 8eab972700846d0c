#pragma once
// A window: the C++ object that owns or wraps one Qt widget and gives it a
// handle, a control id, a message map and the window operations the program's
// code is written against. Messages reach a window through WindowProc (sent)
// or through the UI thread's queue (posted, also from other threads); keyboard
// messages first pass the pre-translate chain from the focus window up to its
// top-level window.
//
// Texts are Windows-1252 std::string; they are converted for Qt at this
// boundary (Cp1252.h). Every call except PostMessage and IsWindow belongs on
// the UI thread.

#include <QPointer>
#include <string>

#include "platform/ui/CmdTarget.h"
#include "platform/ui/Rect.h"

class QWidget;
class CDC;
class CDataExchange;
class CFont;

// Where a window stands and how it is shown (normal, minimized, maximized).
struct WINDOWPLACEMENT {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 0;
    CPoint ptMinPosition;
    CPoint ptMaxPosition;
    CRect rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// The sizes a window may take (WM_GETMINMAXINFO); zero fields leave Qt's limits.
struct MINMAXINFO {
    CPoint ptReserved;
    CPoint ptMaxSize;
    CPoint ptMaxPosition;
    CPoint ptMinTrackSize;
    CPoint ptMaxTrackSize;
};

class CWnd : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    QWidget* GetWidget() const;

    // The window registered for a handle or a widget (null when none).
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }
    // The window of a widget, or of its nearest ancestor that has one.
    static CWnd* FromWidget(const QWidget* widget);

    // Binds this object to a widget and gives it a new handle. With ownsWidget
    // the widget is deleted when the window is destroyed. autoDelete objects are
    // deleted by the layer when their widget goes (wrappers made for template
    // controls).
    HWND AttachWidget(QWidget* widget, bool ownsWidget, bool autoDelete = false);
    // Takes over a window that another object wraps (a template control's default
    // wrapper): the handle, widget, id and style move to this object.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    // Sends WM_DESTROY to this window and its child windows, stops their timers,
    // deletes the widget (when owned) and calls PostNcDestroy.
    virtual BOOL DestroyWindow();

    int GetDlgCtrlID() const { return m_nID; }
    int SetDlgCtrlID(int nID);
    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add);

    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pNewParent);
    CWnd* GetTopLevelParent() const;
    BOOL IsChild(const CWnd* pWnd) const;
    // The child control with this id among this window's own controls (not those
    // of child dialogs); null when none.
    CWnd* GetDlgItem(int nID) const;
    template <class T>
    T* GetDlgItemAs(int nID) const
    {
        return dynamic_cast<T*>(GetDlgItem(nID));
    }

    // ---- text ----
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    int GetWindowText(std::string& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, const std::string& text);
    std::string GetDlgItemText(int nID) const;
    int GetDlgItemText(int nID, std::string& text) const;
    UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE);
    void CheckDlgButton(int nID, UINT nCheck);
    UINT IsDlgButtonChecked(int nID) const;
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck);
    int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;

    // ---- state and geometry (pixels) ----
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(CRect* pRect) const;  // screen coordinates
    void GetClientRect(CRect* pRect) const;
    void ScreenToClient(CRect* pRect) const;
    void ScreenToClient(CPoint* pPoint) const;
    void ClientToScreen(CRect* pRect) const;
    void ClientToScreen(CPoint* pPoint) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // The font of the window's widget and of its children without a font of
    // their own (DC.h); the font object must outlive its use. Null: the
    // inherited font again.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }
    // Top-level windows: frame position on the screen; child windows: position
    // in the parent's client area.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);

    // ---- mouse ----
    // Every mouse message goes to this window until ReleaseCapture, also while
    // the mouse is outside it. Returns the window that had the capture.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // The window under a screen point (the innermost one with a window object).
    static CWnd* WindowFromPoint(CPoint point);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL bErase = TRUE);
    // Paints the window now (also before a blocking call).
    void UpdateWindow();
    void SetRedraw(BOOL bRedraw = TRUE);
    // Stops the window's drawing until UnlockWindowUpdate; the lock is not
    // counted. Whoever opens a window that locks itself releases the lock.
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    bool IsWindowUpdateLocked() const { return m_updateLocked; }

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // TRUE swallows the message (keyboard messages and posted messages pass here
    // from the target window up to its top-level window).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default processing of the message being handled.
    LRESULT Default();
    // What a WM_CTLCOLOR handler (CtlColor.h) gets by default: no brush, the
    // control keeps its own colours.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification of this control on its way to the parent (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // ---- data exchange ----
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // ---- timers (through the timer service) ----
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- message box (through the message box service); a null caption is "Error" ----
    int MessageBox(const std::string& text, const char* caption = nullptr, UINT nType = MB_OK);

    // ---- balloon tips ----
    struct BalloonTip {
        bool visible = false;
        std::string title;
        std::string text;
        int icon = TTI_NONE;
    };
    BOOL ShowBalloonTip(const std::string& title, const std::string& text, int icon = TTI_NONE);
    BOOL HideBalloonTip();
    const BalloonTip& GetBalloonTip() const { return m_balloon; }

    void BeginWaitCursor();
    void EndWaitCursor();

    // ---- what a control sends its parent ----
    // WM_COMMAND with (id, code) and this window's handle.
    void NotifyParent(UINT nCode);
    // WM_NOTIFY; fills the header's sender fields.
    LRESULT NotifyParent(NMHDR& header);

protected:
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    // Mouse messages carry MK_* flags and client coordinates; unless the handler
    // calls Default() (the base handler), the control does not see the event.
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Keys reach the window with the focus after the pre-translate chain; the
    // same rule: without Default() the control does not see the key.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    // Called after a widget is attached or a window subclassed: control classes
    // configure the widget for what they add (check boxes in a list, owner draw).
    virtual void OnAttached() {}
    // Reports WM_SETFOCUS / WM_KILLFOCUS to the parent as the control's own
    // notification codes (WM_COMMAND), or as NM_SETFOCUS / NM_KILLFOCUS
    // (WM_NOTIFY) when both codes are 0. False for any other message.
    bool ReportFocusChange(UINT message, UINT setCode = 0, UINT killCode = 0);

    // Binds a widget made for a control created at run time: id, style,
    // rectangle (parent client pixels), WS_VISIBLE and WS_DISABLED.
    BOOL CreateControlWindow(QWidget* widget, DWORD style, const CRect& rect, UINT nID);

    // Called after the window is destroyed; modeless windows may delete themselves.
    virtual void PostNcDestroy() {}

    // The template style of the control (set by the builder).
    DWORD m_dwStyle = 0;
    int m_nID = 0;

private:
    friend class CWindowManager;
    friend class CTemplateBuilder;
    void DetachAfterWidgetGone();

    QPointer<QWidget> m_widget;
    bool m_ownsWidget = false;
    bool m_autoDelete = false;
    MSG m_current{};
    BalloonTip m_balloon;
    bool m_updateLocked = false;
    CFont* m_pFont = nullptr;
};

// Handle-level calls; PostMessage and IsWindow may be called from any thread.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
BOOL ReleaseCapture();
// The state of a key or mouse button as of the last input event: the high bit
// (negative value) while it is down. VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON,
// VK_RBUTTON and VK_MBUTTON are known; other keys read as up.
SHORT GetKeyState(int nVirtKey);
// Screen position of the last mouse button message (x in the low word, y in the high word).
DWORD GetMessagePos();
BOOL GetCursorPos(CPoint* pPoint);
// A message number unique to the name within this process (0xC000..0xFFFF).
UINT RegisterWindowMessage(const std::string& name);

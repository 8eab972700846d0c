#pragma once
// The frame's status bar: a row of panes addressed by index or by id. Each
// pane keeps its own text, tool tip, style, width and colours; the text stays
// readable through GetPaneText whatever the pane shows. A pane whose update
// request is disabled (SBPS_DISABLED) shows no text but keeps it.
//
// SetIndicators takes each pane's initial text and its width from the string
// table entry with the pane's id (id 0 is the message pane and has none).
// Texts are Windows-1252.

#include <QPointer>
#include <QStatusBar>
#include <string>
#include <vector>

#include "platform/ui/FrameTemplates.h"

class CCmdTarget;
class CWnd;
class QLabel;
class QWidget;

constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;  // 59393

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

// CLR_DEFAULT (UiDefs.h): the pane follows the current theme.

class CStatusBar {
public:
    CStatusBar();
    ~CStatusBar();
    CStatusBar(const CStatusBar&) = delete;
    CStatusBar& operator=(const CStatusBar&) = delete;

    // Creates the bar's widget (owned by the parent when one is given).
    BOOL Create(QWidget* parent, UINT nID = AFX_IDW_STATUS_BAR);
    // The status bar of a frame (or of another window): the parent answers the
    // panes' update rules.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0, UINT nID = AFX_IDW_STATUS_BAR);
    QStatusBar* GetStatusBar() const { return m_bar.data(); }
    void SetOwner(CWnd* pOwner);
    CWnd* GetOwner() const;
    UINT GetDlgCtrlID() const { return m_nID; }

    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // The index of the first pane with this id, -1 when none.
    int CommandToIndex(UINT nID) const;
    UINT GetItemID(int index) const;

    void SetPaneInfo(int index, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int index, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT nStyle);
    int GetPaneWidth(int index) const;
    void SetPaneWidth(int index, int cx);
    // The width a text needs in the bar's font (what SetIndicators gives a pane).
    int TextWidth(const std::string& text) const;

    BOOL SetPaneText(int index, const std::string& text, BOOL bUpdate = TRUE);
    std::string GetPaneText(int index) const;
    void SetTipText(int index, const std::string& tip);
    std::string GetTipText(int index) const;
    // CLR_DEFAULT (or (COLORREF)-1) returns the pane to the theme's colour.
    void SetPaneBackgroundColor(int index, COLORREF color = CLR_DEFAULT, BOOL bUpdate = TRUE);
    COLORREF GetPaneBackgroundColor(int index) const;
    void SetPaneTextColor(int index, COLORREF color = CLR_DEFAULT, BOOL bUpdate = TRUE);
    COLORREF GetPaneTextColor(int index) const;

    // What the update pass decides for a pane (SBPS_DISABLED hides its text).
    void EnablePane(int index, bool enable);
    bool IsPaneEnabled(int index) const;

    // What the pane shows right now (empty while disabled).
    std::string GetShownText(int index) const;

    // Runs the update rule of every pane with an id through pTarget: a rule
    // enables the pane (a disabled pane hides its text), sets its text, and a
    // check draws it raised.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    static void IdleUpdateAll();
    // The status bar owned by a window (the frame's message bar), null when none.
    static CStatusBar* FromOwner(const CWnd* pOwner);
    // The message pane (id 0) shows text; FALSE without one.
    BOOL SetMessageText(const std::string& text);

    void ShowPane(BOOL bShow, BOOL bDelay = FALSE, BOOL bActivate = FALSE);
    bool IsVisible() const;

private:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        std::string text;
        std::string tip;
        COLORREF back = CLR_DEFAULT;
        COLORREF fore = CLR_DEFAULT;
        QLabel* label = nullptr;
    };

    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    void Rebuild();
    void ApplyLook(Pane& pane);
    void ApplyText(Pane& pane);

    QPointer<QStatusBar> m_bar;
    UINT m_nID = AFX_IDW_STATUS_BAR;
    HWND m_owner = nullptr;
    std::vector<Pane> m_panes;
};

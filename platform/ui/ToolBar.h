#pragma once
// A toolbar whose buttons are commands by id: images from cold, hot and
// disabled strips (ToolBarImages), text beside the image for chosen buttons,
// per-button enable and check, removal of buttons and a reset to the button
// set of its template (FrameTemplates.h). A click hands the button's command
// id to the command handler (the owning frame routes it). The optional
// customize button at the end of the bar sends its own command.
//
// A button's tool tip is the part after "\n" of the string-table entry with
// its id; texts are Windows-1252.
//
// The toolbar is a window (its QToolBar is the window's widget): it has a
// message map and an id, mouse messages reach it, and its parent finds it by
// id. A toolbar made with CreateEx on a pane sends its commands to that pane.
//
// The owner hears when the mouse comes onto a button, moves to another or
// leaves the buttons: WM_NOTIFY with TBN_HOTITEMCHANGE and an NMTBHOTITEM
// (command ids, 0 for none). A derived class may handle WM_LBUTTONDOWN and
// WM_LBUTTONUP in its message map (a button held down, e.g. for jogging) and
// find the button with HitTest; it calls Default() to let the button be
// pressed and clicked as usual.

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/FrameTemplates.h"
#include "platform/ui/ToolBarImages.h"
#include "platform/ui/Wnd.h"

class CCmdTarget;
class QAction;
class QWidget;

constexpr DWORD TBSTYLE_FLAT = 0x0800;

constexpr UINT AFX_IDW_TOOLBAR = 0xE800;  // 59392

constexpr UINT TBN_HOTITEMCHANGE = UINT(0u - 700u - 13u);
constexpr DWORD HICF_MOUSE = 0x0001;
constexpr DWORD HICF_ENTERING = 0x0010;
constexpr DWORD HICF_LEAVING = 0x0020;

struct NMTBHOTITEM {
    NMHDR hdr;
    int idOld = 0;  // command id of the button that was hot, 0 none
    int idNew = 0;  // command id of the button now hot, 0 none
    DWORD dwFlags = 0;
};

// Image resources of one toolbar (0 = none).
struct CToolBarInfo {
    UINT m_uiColdResID = 0;
    UINT m_uiHotResID = 0;
    UINT m_uiDisabledResID = 0;
    UINT m_uiLargeColdResID = 0;
    UINT m_uiLargeHotResID = 0;
    UINT m_uiLargeDisabledResID = 0;
};

class CToolBar : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(QWidget* parent, UINT nID = AFX_IDW_TOOLBAR);
    // A toolbar of a window: in a frame's top dock area when the parent is a
    // frame; clicks go to the parent as WM_COMMAND, which also answers the
    // buttons' update rules.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT, DWORD dwStyle = 0, UINT nID = AFX_IDW_TOOLBAR);
    QToolBar* GetToolBar() const { return m_bar.data(); }
    // The window whose route answers the update rules and gets the commands.
    void SetOwner(CWnd* pOwner);
    CWnd* GetOwner() const;
    // The window whose route answers the buttons' update rules in the idle
    // pass: the owner (a derived bar may name another, e.g. its parent).
    virtual CWnd* GetCommandTarget() const { return GetOwner(); }
    // The size the bar takes in its parent (for a parent that lays it out).
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) const;

    // Loads the button list of the template nIDResource and the images named by
    // info (the cold strip is required when the template has buttons).
    BOOL LoadToolBarEx(UINT nIDResource, const CToolBarInfo& info, BOOL bLocked = FALSE);
    // Buttons from a list of ids (ID_SEPARATOR for a separator), images in order
    // from the strips already loaded. This set becomes the one a reset restores.
    BOOL SetButtons(const UINT* ids, int count);

    void SetWindowText(const std::string& caption);
    std::string GetWindowText() const;

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT nID) const;
    // The index of the button at point (client coordinates of the bar), -1 on
    // a separator or where there is no button.
    int HitTest(CPoint point) const;
    // The command id of the button under the mouse, 0 when none.
    UINT GetHotItemID() const { return m_hotId; }
    // The mouse came onto the button id or left it (the bar's buttons call it).
    void SetHot(UINT id, bool leaving);
    QAction* GetButtonAction(int index) const;

    // Text beside the image: an empty text takes the button's tool tip text.
    BOOL SetToolBarBtnText(int index, const std::string& text = {}, BOOL bShowText = TRUE, BOOL bShowImage = TRUE);
    std::string GetButtonText(int index) const;
    // A command's name on a button: the tool tip part of its string.
    static std::string ButtonName(UINT id);
    bool IsButtonTextShown(int index) const;

    BOOL RemoveButton(int index);
    // The button set of the template (or of SetButtons), without texts; after
    // KeepButtonsAsOriginal, the set kept then with its texts.
    virtual BOOL RestoreOriginalState();
    // The buttons as they stand, with their texts, become the set a reset
    // restores and the commands the bar may take (its images).
    void KeepButtonsAsOriginal();
    // The commands of the original set, in its order (no separators).
    std::vector<UINT> GetOriginalCommands() const;
    // Moves the button at `from` to `to` (both indexes of the bar as it is).
    BOOL MoveButton(int from, int to);
    // Puts a command of the original set (ID_SEPARATOR: a separator) at index
    // (GetCount() appends); a command the bar shows already is refused.
    BOOL InsertButton(int index, UINT id);

    // The bar's shown state and buttons as one line of text for the profile:
    // "1;57601 57603 0 32782t" (shown, then each command, 0 a separator, "t"
    // where the text is beside the image). LoadState takes such a line back; a
    // line it cannot take whole (a command not of the original set, twice, or
    // too many) changes nothing and answers FALSE.
    std::string SaveState() const;
    BOOL LoadState(const std::string& state);

    // The bars whose commands go to `owner`, in the order they were made.
    static std::vector<CToolBar*> BarsOf(const CWnd* owner);

    void EnableButton(int index, bool enable);
    bool IsButtonEnabled(int index) const;
    void SetButtonChecked(int index, bool checked);
    bool IsButtonChecked(int index) const;

    void EnableCustomizeButton(BOOL bEnable, UINT idCustomize, const std::string& text);
    QToolButton* GetCustomizeButton() const { return m_customize.data(); }

    // Receives the command id of a clicked button or of the customize command
    // (instead of the owner).
    void SetCommandHandler(std::function<void(UINT)> handler) { m_handler = std::move(handler); }

    // Runs the update rule of every button through pTarget.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
    // The idle pass: every shown toolbar that has a command target.
    static void IdleUpdateAll();

    void EnableDocking(DWORD dwAlignment);
    void ShowPane(BOOL bShow, BOOL bDelay = FALSE, BOOL bActivate = FALSE);
    bool IsVisible() const;

protected:
    // Called after RestoreOriginalState rebuilt the buttons.
    virtual void OnReset() {}

private:
    struct Button {
        UINT id = 0;
        int image = -1;     // index into the image strips, -1 for a separator
        bool text = false;  // text beside the image
        QAction* action = nullptr;
    };
    static constexpr int kMaxButtons = 64;

    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    // Makes the bar's buttons anew; with keepStates, a command keeps whether
    // it was enabled and checked.
    void BuildButtons(const std::vector<Button>& buttons, bool keepStates = false);
    QIcon IconFor(int image) const;
    void Send(UINT id);

    QPointer<QToolBar> m_bar;
    CToolBarImages m_cold, m_hot, m_disabled, m_largeCold, m_largeHot, m_largeDisabled;
    std::vector<Button> m_buttons;
    std::vector<Button> m_original;
    QPointer<QToolButton> m_customize;
    QAction* m_customizeAction = nullptr;
    std::function<void(UINT)> m_handler;
    HWND m_owner = nullptr;
    UINT m_hotId = 0;
};

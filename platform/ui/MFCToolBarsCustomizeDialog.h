#pragma once
// The frame's toolbar customization dialog ("Customize"): the toolbars whose
// commands go to the frame, each with a check box for its shown state; the
// buttons of the toolbar chosen, to move up and down, remove, and show with
// their text beside the image or not; Reset of that toolbar to its original
// buttons (CToolBar::KeepButtonsAsOriginal); the commands by category, one
// category per toolbar with the commands its images allow, to add back; and,
// with AFX_CUSTOMIZE_MENU_ANIMATIONS, the menus' animation.
//
// What the user does acts on the toolbars at once; closing the dialog keeps
// it. The frame keeps the bars' states in its profile (CToolBar::SaveState).
// The commands come from the toolbars alone (the menus are not scanned) and
// the user makes no toolbars of his own.

#include <string>
#include <vector>

#include "platform/ui/CheckListBox.h"
#include "platform/ui/Dialog.h"

class CListBox;
class CToolBar;

// Flags of the dialog.
constexpr UINT AFX_CUSTOMIZE_MENU_ANIMATIONS = 0x0004;

// How a popup menu appears: as the desktop sets it, at once, sliding open or
// fading in.
enum class MenuAnimation : int { SystemDefault = 0, None = 1, Slide = 2, Fade = 3 };
void SetMenuAnimation(MenuAnimation animation);
MenuAnimation GetMenuAnimation();

class CMFCToolBarsCustomizeDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTemplateId = 30800;
    enum : int {
        IDC_TOOLBAR_LIST = 1001,
        IDC_TOOLBAR_RESET,
        IDC_BUTTON_LIST,
        IDC_BUTTON_UP,
        IDC_BUTTON_DOWN,
        IDC_BUTTON_REMOVE,
        IDC_BUTTON_TEXT,
        IDC_CATEGORY_LIST,
        IDC_COMMAND_LIST,
        IDC_COMMAND_ADD,
        IDC_ANIMATION_LABEL,
        IDC_ANIMATION,
    };

    explicit CMFCToolBarsCustomizeDialog(CWnd* pWndParentFrame, UINT uiFlags = AFX_CUSTOMIZE_MENU_ANIMATIONS);

    BOOL OnInitDialog() override;
    const std::vector<CToolBar*>& GetToolBars() const { return m_bars; }

private:
    CToolBar* SelectedBar() const;
    CToolBar* CategoryBar() const;
    int SelectedButton() const;
    void FillButtons(int select);
    void FillCommands();
    void UpdateButtonControls();
    void OnToolbarCheck();
    void OnToolbarSelect();
    void OnButtonSelect() { UpdateButtonControls(); }
    void OnMove(int step);
    void OnMoveUp() { OnMove(-1); }
    void OnMoveDown() { OnMove(1); }
    void OnRemove();
    void OnText();
    void OnReset();
    void OnCategorySelect();
    void OnCommandSelect() { UpdateButtonControls(); }
    void OnAdd();
    void OnAnimation();

    CListBox* List(int id) const;

    std::vector<CToolBar*> m_bars;
    UINT m_flags;
    CCheckListBox m_toolbarList;
};

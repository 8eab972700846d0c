/*
 * Runs the dialog in which the user shows, hides and rearranges a frame's toolbars, and applies
 * the choice of menu animation. Changes act on the live toolbars at once, so closing the dialog
 * has nothing left to commit. The toolbar and category lists both follow the order of m_bars,
 * which lets a row serve as an index. Handlers change the toolbar first and then refill the lists,
 * and each refill ends in UpdateButtonControls, which decides afresh what the user may do next.
 */
#include "platform/ui/MFCToolBarsCustomizeDialog.h"

#include <QApplication>
#include <algorithm>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/ToolBar.h"

namespace {

using Dialog = CMFCToolBarsCustomizeDialog;

// LBS_NOTIFY makes a list box report selection changes, on which the selection handlers depend.
constexpr DWORD kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// The rows of the animation combo must stand in the order of the MenuAnimation values, because the
// dialog casts between row and value. The order of the controls is also the tab order, and the
// animation label's mnemonic leads to the control after it.
constexpr DlgControl kControls[] = {
    dlg::GROUPBOX("Toolbars", IDC_STATIC, 7, 7, 110, 118),
    dlg::LISTBOX(Dialog::IDC_TOOLBAR_LIST, 14, 19, 96, 82, kList),
    dlg::PUSHBUTTON("&Reset", Dialog::IDC_TOOLBAR_RESET, 14, 105, 50, 14, WS_TABSTOP),
    dlg::GROUPBOX("Buttons", IDC_STATIC, 124, 7, 199, 118),
    dlg::LISTBOX(Dialog::IDC_BUTTON_LIST, 131, 19, 120, 82, kList),
    dlg::PUSHBUTTON("Move &Up", Dialog::IDC_BUTTON_UP, 258, 19, 58, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Move &Down", Dialog::IDC_BUTTON_DOWN, 258, 37, 58, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Re&move", Dialog::IDC_BUTTON_REMOVE, 258, 55, 58, 14, WS_TABSTOP),
    dlg::AUTOCHECKBOX("&Text beside image", Dialog::IDC_BUTTON_TEXT, 131, 107, 120, 10, WS_TABSTOP),
    dlg::GROUPBOX("Commands", IDC_STATIC, 7, 130, 316, 88),
    dlg::LTEXT("Categories:", IDC_STATIC, 14, 142, 96, 8),
    dlg::LISTBOX(Dialog::IDC_CATEGORY_LIST, 14, 152, 96, 58, kList),
    dlg::LTEXT("Commands:", IDC_STATIC, 124, 142, 127, 8),
    dlg::LISTBOX(Dialog::IDC_COMMAND_LIST, 124, 152, 127, 58, kList),
    dlg::PUSHBUTTON("&Add", Dialog::IDC_COMMAND_ADD, 258, 152, 58, 14, WS_TABSTOP),
    dlg::LTEXT("Menu a&nimations:", Dialog::IDC_ANIMATION_LABEL, 7, 227, 64, 8),
    dlg::COMBOBOX_ITEMS(Dialog::IDC_ANIMATION, 74, 225, 90, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        "(System default)\nNone\nSlide\nFade"),
    dlg::DEFPUSHBUTTON("Close", IDOK, 273, 224, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kTemplate{
    Dialog::kTemplateId, "Customize", 0,        0, 330, 245, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Shell Dlg",      8,           kControls};

// The desktop's own choice, taken before the first change.
struct Effects {
    bool slide = false;
    bool fade = false;
};
// Empty until SetMenuAnimation is first called, which tells an untaken snapshot from a desktop
// with both effects off.
std::optional<Effects>& DesktopEffects()
{
    static std::optional<Effects> effects;
    return effects;
}
// Kept apart from Qt's switches, which cannot tell SystemDefault from an explicit choice with the
// same effects.
MenuAnimation g_animation = MenuAnimation::SystemDefault;

// Called from the constructor's initializer list, so the template is registered before CDialog
// receives it.
const DlgTemplate& RegisteredTemplate()
{
    CResourceTable::Instance().AddDialog(kTemplate);
    return kTemplate;
}

std::string NameOf(UINT id)
{
    return id == ID_SEPARATOR ? "(separator)" : CToolBar::ButtonName(id);
}

}  // namespace

void SetMenuAnimation(MenuAnimation animation)
{
    // Read once, before Qt's switches are touched; a later reading would return this function's
    // own settings. If the desktop slides, Fade sets slide off and fade on, and a later
    // SystemDefault still brings back slide on and fade off.
    if (!DesktopEffects())
        DesktopEffects() =
            Effects{QApplication::isEffectEnabled(Qt::UI_AnimateMenu), QApplication::isEffectEnabled(Qt::UI_FadeMenu)};
    const Effects desktop = *DesktopEffects();
    bool slide = false;
    bool fade = false;
    switch (animation) {
    case MenuAnimation::SystemDefault:
        slide = desktop.slide;
        fade = desktop.fade;
        break;
    case MenuAnimation::Slide:
        slide = true;
        break;
    case MenuAnimation::Fade:
        fade = true;
        break;
    case MenuAnimation::None:
        break;
    default:
        return;  // not one of the choices: nothing changes
    }
    // A fade needs the effects as a whole switched on.
    if (slide || fade)
        QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, slide);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, fade);
    g_animation = animation;
}

MenuAnimation GetMenuAnimation()
{
    return g_animation;
}

BEGIN_MESSAGE_MAP(CMFCToolBarsCustomizeDialog, CDialog)
ON_CLBN_CHKCHANGE(IDC_TOOLBAR_LIST, &CMFCToolBarsCustomizeDialog::OnToolbarCheck)
ON_LBN_SELCHANGE(IDC_TOOLBAR_LIST, &CMFCToolBarsCustomizeDialog::OnToolbarSelect)
ON_BN_CLICKED(IDC_TOOLBAR_RESET, &CMFCToolBarsCustomizeDialog::OnReset)
ON_LBN_SELCHANGE(IDC_BUTTON_LIST, &CMFCToolBarsCustomizeDialog::OnButtonSelect)
ON_BN_CLICKED(IDC_BUTTON_UP, &CMFCToolBarsCustomizeDialog::OnMoveUp)
ON_BN_CLICKED(IDC_BUTTON_DOWN, &CMFCToolBarsCustomizeDialog::OnMoveDown)
ON_BN_CLICKED(IDC_BUTTON_REMOVE, &CMFCToolBarsCustomizeDialog::OnRemove)
ON_BN_CLICKED(IDC_BUTTON_TEXT, &CMFCToolBarsCustomizeDialog::OnText)
ON_LBN_SELCHANGE(IDC_CATEGORY_LIST, &CMFCToolBarsCustomizeDialog::OnCategorySelect)
ON_LBN_SELCHANGE(IDC_COMMAND_LIST, &CMFCToolBarsCustomizeDialog::OnCommandSelect)
ON_BN_CLICKED(IDC_COMMAND_ADD, &CMFCToolBarsCustomizeDialog::OnAdd)
ON_CBN_SELCHANGE(IDC_ANIMATION, &CMFCToolBarsCustomizeDialog::OnAnimation)
END_MESSAGE_MAP()

CMFCToolBarsCustomizeDialog::CMFCToolBarsCustomizeDialog(CWnd* pWndParentFrame, UINT uiFlags)
    : CDialog(RegisteredTemplate(), pWndParentFrame),
      m_bars(CToolBar::BarsOf(pWndParentFrame)),
      m_flags(uiFlags)
{
}

CListBox* CMFCToolBarsCustomizeDialog::List(int id) const
{
    return GetDlgItemAs<CListBox>(id);
}

BOOL CMFCToolBarsCustomizeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list must be bound to its control before rows are added and checked through it.
    m_toolbarList.SubclassDlgItem(IDC_TOOLBAR_LIST, this);
    CListBox* categories = List(IDC_CATEGORY_LIST);
    // Row i stands for m_bars[i] in both lists, so the rows must keep this order; a sorted list
    // would act on the wrong toolbar.
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const std::string name = m_bars[i]->GetWindowText();
        m_toolbarList.AddString(name);
        m_toolbarList.SetCheck(static_cast<int>(i), m_bars[i]->IsVisible() ? 1 : 0);
        if (categories)
            categories->AddString(name);
    }
    if (!m_bars.empty()) {
        m_toolbarList.SetCurSel(0);
        if (categories)
            categories->SetCurSel(0);
    }
    // Filled even when there are no toolbars: the lists stay empty and the button controls get
    // disabled.
    FillButtons(0);
    FillCommands();
    const bool animations = (m_flags & AFX_CUSTOMIZE_MENU_ANIMATIONS) != 0;
    for (int id : {IDC_ANIMATION_LABEL, IDC_ANIMATION}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(animations ? SW_SHOW : SW_HIDE);
    }
    if (auto* combo = GetDlgItemAs<CComboBox>(IDC_ANIMATION))
        combo->SetCurSel(static_cast<int>(GetMenuAnimation()));
    return TRUE;
}

CToolBar* CMFCToolBarsCustomizeDialog::SelectedBar() const
{
    // Without a window the list cannot be asked for its selection, so this counts as no row and
    // gives null.
    const int row = m_toolbarList.GetSafeHwnd() ? m_toolbarList.GetCurSel() : -1;
    return row >= 0 && row < static_cast<int>(m_bars.size()) ? m_bars[row] : nullptr;
}

CToolBar* CMFCToolBarsCustomizeDialog::CategoryBar() const
{
    CListBox* categories = List(IDC_CATEGORY_LIST);
    const int row = categories ? categories->GetCurSel() : -1;
    return row >= 0 && row < static_cast<int>(m_bars.size()) ? m_bars[row] : nullptr;
}

// A row of the button list is the button's index on the selected toolbar. It is checked against
// the live count, and -1 stands for no toolbar or no usable row.
int CMFCToolBarsCustomizeDialog::SelectedButton() const
{
    CListBox* buttons = List(IDC_BUTTON_LIST);
    CToolBar* bar = SelectedBar();
    const int row = buttons ? buttons->GetCurSel() : -1;
    return bar && row >= 0 && row < bar->GetCount() ? row : -1;
}

void CMFCToolBarsCustomizeDialog::FillButtons(int select)
{
    CListBox* buttons = List(IDC_BUTTON_LIST);
    if (!buttons)
        return;
    buttons->ResetContent();
    if (CToolBar* bar = SelectedBar()) {
        for (int i = 0; i < bar->GetCount(); ++i)
            buttons->AddString(NameOf(bar->GetItemID(i)));
        // After removing the last of five buttons, index 4 is asked for but only four remain, so
        // row 3 is selected. The count test also keeps the upper bound from falling below the
        // lower one, which std::clamp does not allow.
        if (bar->GetCount() > 0)
            buttons->SetCurSel(std::clamp(select, 0, bar->GetCount() - 1));
    }
    UpdateButtonControls();
}

void CMFCToolBarsCustomizeDialog::FillCommands()
{
    CListBox* commands = List(IDC_COMMAND_LIST);
    if (!commands)
        return;
    commands->ResetContent();
    if (CToolBar* bar = CategoryBar()) {
        // Lists the toolbar's original commands rather than its present buttons, so a removed one
        // can be found and added again. The id travels as item data, since the shown name does not
        // lead back to it.
        for (UINT id : bar->GetOriginalCommands()) {
            const int row = commands->AddString(NameOf(id));
            commands->SetItemData(row, id);
        }
        if (commands->GetCount() > 0)
            commands->SetCurSel(0);
    }
    UpdateButtonControls();
}

void CMFCToolBarsCustomizeDialog::UpdateButtonControls()
{
    CToolBar* bar = SelectedBar();
    const int index = SelectedButton();
    // A separator can be moved and removed like a button, but has no text to show.
    const bool isButton = bar && index >= 0 && bar->GetItemID(index) != ID_SEPARATOR;
    const auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    // With three buttons, row 0 can only go down (1 < 3) and row 2 only up (3 < 3 fails). With no
    // selection the index is -1 and both are disabled.
    enable(IDC_BUTTON_UP, index > 0);
    enable(IDC_BUTTON_DOWN, bar && index >= 0 && index + 1 < bar->GetCount());
    enable(IDC_BUTTON_REMOVE, index >= 0);
    enable(IDC_BUTTON_TEXT, isButton);
    enable(IDC_TOOLBAR_RESET, bar != nullptr);
    if (auto* text = GetDlgItemAs<CButton>(IDC_BUTTON_TEXT))
        text->SetCheck(isButton && bar->IsButtonTextShown(index));
    // A command goes back onto its own toolbar when that toolbar lacks it.
    CListBox* commands = List(IDC_COMMAND_LIST);
    CToolBar* category = CategoryBar();
    const int row = commands ? commands->GetCurSel() : -1;
    enable(IDC_COMMAND_ADD,
           category && row >= 0 && category->CommandToIndex(static_cast<UINT>(commands->GetItemData(row))) < 0);
}

void CMFCToolBarsCustomizeDialog::OnToolbarCheck()
{
    // The handler is not told which row changed, so it compares all of them and touches only
    // toolbars whose visibility differs from their check mark.
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const bool shown = m_toolbarList.GetCheck(static_cast<int>(i)) != 0;
        if (m_bars[i]->IsVisible() != shown)
            m_bars[i]->ShowPane(shown ? TRUE : FALSE);
    }
}

void CMFCToolBarsCustomizeDialog::OnToolbarSelect()
{
    FillButtons(0);
}

void CMFCToolBarsCustomizeDialog::OnMove(int step)
{
    CToolBar* bar = SelectedBar();
    const int index = SelectedButton();
    if (!bar || index < 0 || !bar->MoveButton(index, index + step))
        return;
    // The selection follows the moved button, so it can be moved again at once: step 1 from row 2
    // selects row 3. A move the toolbar refuses leaves the list as it was.
    FillButtons(index + step);
}

void CMFCToolBarsCustomizeDialog::OnRemove()
{
    CToolBar* bar = SelectedBar();
    const int index = SelectedButton();
    if (!bar || index < 0 || !bar->RemoveButton(index))
        return;
    // The same index now holds the button that followed the removed one; FillButtons falls back to
    // the last row when there was none.
    FillButtons(index);
}

void CMFCToolBarsCustomizeDialog::OnText()
{
    CToolBar* bar = SelectedBar();
    const int index = SelectedButton();
    auto* text = GetDlgItemAs<CButton>(IDC_BUTTON_TEXT);
    if (!bar || index < 0 || !text)
        return;
    // The auto check box has already switched when its click arrives, so GetCheck gives the newly
    // wanted state.
    bar->SetToolBarBtnText(index, {}, text->GetCheck() ? TRUE : FALSE);
    UpdateButtonControls();
}

void CMFCToolBarsCustomizeDialog::OnReset()
{
    if (CToolBar* bar = SelectedBar()) {
        bar->RestoreOriginalState();
        // The refill also works out the Add button again, since the restored toolbar may now hold
        // the chosen command.
        FillButtons(0);
    }
}

void CMFCToolBarsCustomizeDialog::OnCategorySelect()
{
    FillCommands();
}

void CMFCToolBarsCustomizeDialog::OnAdd()
{
    CListBox* commands = List(IDC_COMMAND_LIST);
    CToolBar* category = CategoryBar();
    const int row = commands ? commands->GetCurSel() : -1;
    if (!category || row < 0)
        return;
    // After the chosen button when the toolbar is the one shown, else at its end.
    const int index = category == SelectedBar() && SelectedButton() >= 0 ? SelectedButton() + 1 : category->GetCount();
    // With row 1 selected on the shown toolbar the command goes in at 2; a different toolbar with
    // four buttons gets it at 4.
    if (!category->InsertButton(index, static_cast<UINT>(commands->GetItemData(row))))
        return;
    // Selecting the new button makes the next added command land after it. For a toolbar not
    // shown, the button list is unchanged and only the controls need updating.
    if (category == SelectedBar())
        FillButtons(index);
    else
        UpdateButtonControls();
}

void CMFCToolBarsCustomizeDialog::OnAnimation()
{
    auto* combo = GetDlgItemAs<CComboBox>(IDC_ANIMATION);
    const int choice = combo ? combo->GetCurSel() : -1;
    // A missing combo or no selection gives -1, which must not be cast to a MenuAnimation value.
    if (choice >= static_cast<int>(MenuAnimation::SystemDefault) && choice <= static_cast<int>(MenuAnimation::Fade))
        SetMenuAnimation(static_cast<MenuAnimation>(choice));
}

// The toolbar customization of the main frame and the profile that keeps it.

#include <string>

#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/MFCToolBarsCustomizeDialog.h"
#include "platform/ui/MessageBoxService.h"

namespace {

constexpr const char* kSection = "MainFrame";
constexpr const char* kMenuAnimation = "MenuAnimation";

// The control id forms the key, so a bar with id 500 is kept under ToolBar500; changing a bar's id
// orphans its stored state.
std::string EntryOf(const CToolBar& bar)
{
    return "ToolBar" + std::to_string(bar.GetDlgCtrlID());
}

}  // namespace

void CMainFrame::OnCustomize()
{
    CMFCToolBarsCustomizeDialog dialog(this, AFX_CUSTOMIZE_MENU_ANIMATIONS);
    // The dialog changes the toolbars as the user works in it.
    dialog.DoModal();
    SaveToolbarState();
}

void CMainFrame::SaveToolbarState()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    bool kept = true;
    // The write stands left of &&, so the remaining bars are still written after one fails, while
    // kept remembers the failure.
    for (CToolBar* bar : {&m_wndStandardBar, &m_wndConfigurationBar, &m_wndCommandBar})
        kept = app->WriteProfileString(kSection, EntryOf(*bar).c_str(), bar->SaveState().c_str()) && kept;
    kept = app->WriteProfileInt(kSection, kMenuAnimation, static_cast<int>(GetMenuAnimation())) && kept;
    if (!kept)
        AfxMessageBox("The toolbar settings could not be saved; they hold until the program ends.",
                      MB_OK | MB_ICONWARNING);
}

void CMainFrame::RestoreToolbarState()
{
    CKavelin300App* app = GetApp();
    if (!app)
        return;
    for (CToolBar* bar : {&m_wndStandardBar, &m_wndConfigurationBar, &m_wndCommandBar}) {
        const std::string state = app->GetProfileString(kSection, EntryOf(*bar).c_str(), "");
        // A bar with no stored state keeps the layout it already has.
        if (!state.empty())
            bar->LoadState(state);
    }
    // The value may come from an edited profile, so it is cast only when it is within the enum's
    // range. Being unsigned, a stored negative number turns into a huge one and is ignored too.
    const UINT animation = app->GetProfileInt(kSection, kMenuAnimation, static_cast<int>(MenuAnimation::SystemDefault));
    if (animation <= static_cast<UINT>(MenuAnimation::Fade))
        SetMenuAnimation(static_cast<MenuAnimation>(animation));
}

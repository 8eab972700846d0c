// Dialog 250 (Hot Key Settings) and string 283.

#include "app/resources/HotKeyResources.h"

namespace kv_resources {

namespace {

// Controls are visible unless told otherwise, so hiding one takes a flag while kShown adds
// nothing. It is written out to show at a glance which radio buttons start visible.
constexpr DWORD kHidden = NOT_WS_VISIBLE;
constexpr DWORD kShown = 0;

// Two sets of radio buttons share one place: the three Commanded buttons start at y = 48, and the
// two Software buttons lie over the first two of them, at 48 and 60. Code that shows the second
// set must hide the first, or they overlap. WS_GROUP on the first button of each set starts a new
// group, so a choice in one set does not clear the other. Keep each set's entries together and in
// order, because the grouping follows the order in this table.
constexpr DlgControl kHotKeyControls[] = {
    dlg::LTEXT("The Hot Key allows you to assign a Hot Key to either disable the bridge or stop motion. "
               "You can use the Hot Key at any time.",
               IDC_STATIC, 7, 7, 226, 24),
    dlg::LTEXT("HotKey corresponds to:", IDC_HOT_KEY_LABEL, 7, 36, 226, 8),
    dlg::CONTROL("Commanded Inhibit", IDC_COMMANDED_INHIBIT, CtlKind::RadioButton,
                 BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kShown, 14, 48, 150, 10),
    dlg::CONTROL("Commanded Dynamic brake", IDC_COMMANDED_DYNAMIC_BRAKE, CtlKind::RadioButton,
                 BS_AUTORADIOBUTTON | kShown, 14, 60, 150, 10),
    dlg::CONTROL("Commanded Quick Stop", IDC_COMMANDED_QUICK_STOP, CtlKind::RadioButton, BS_AUTORADIOBUTTON | kShown,
                 14, 72, 150, 10),
    dlg::CONTROL("Software Disable", IDC_SOFTWARE_DISABLE, CtlKind::RadioButton,
                 BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kHidden, 14, 48, 150, 10),
    dlg::CONTROL("Software Stop", IDC_SOFTWARE_STOP, CtlKind::RadioButton, BS_AUTORADIOBUTTON | kHidden, 14, 60, 150,
                 10),
    dlg::LTEXT("Software Disable: the key disables the drive's power bridge.", IDC_STATIC, 7, 88, 226, 8),
    dlg::LTEXT("Software Stop: the key stops motion.", IDC_STATIC, 7, 98, 226, 8),
    dlg::LTEXT("Type a function key (F2 through F11) to assign a hot key to the selected function:", IDC_HOT_KEY_PROMPT,
               7, 112, 226, 16),
    dlg::CONTROL("", IDC_HOT_KEY, CtlKind::HotKey, WS_TABSTOP | WS_GROUP, 7, 130, 100, 14),
    dlg::DEFPUSHBUTTON("OK", IDOK, 129, 154, 50, 14, WS_GROUP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 183, 154, 50, 14),
};

constexpr DlgTemplate kHotKeySettings{IDD_HOT_KEY_SETTINGS,
                                      "Hot Key Settings",
                                      0,
                                      0,
                                      240,
                                      175,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      "MS Shell Dlg",
                                      8,
                                      kHotKeyControls};

// The newline breaks the message into two lines, the effect first and the advice second.
constexpr StringEntry kHotKeyStrings[] = {
    {IDS_HOT_KEY_WARNING,
     "The currently assigned Hot Key function key will affect all open instances of the setup software.\n"
     "If already assigned for one instance, it is not necessary to re-assign the Hot Key."},
};

}  // namespace

// Returns a reference to the constant template itself, so it can be used at any time, even before
// the resources are registered.
const DlgTemplate& HotKeySettingsTemplate()
{
    return kHotKeySettings;
}

// Has to run before the dialog or its warning is looked up by id, since the lookup table learns of
// both here.
void RegisterHotKeyResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kHotKeySettings);
    table.AddStrings(kHotKeyStrings);
}

}  // namespace kv_resources

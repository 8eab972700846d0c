// Dialogs 100 (about box) and 105 (opening screen).

#include "app/resources/ShellResources.h"

namespace kv_resources {

namespace {

// Holds the layouts of the about box and the opening screen as constant tables and gives them out
// by reference; RegisterShellResources puts them into the resource table. The icon row's "#128"
// names a resource by number, the same 128 as IDR_MAINFRAME. The rows with empty text have ids of
// their own, so their text can be set at run time.
constexpr DlgControl kAboutControls[] = {
    dlg::ICON("#128", IDC_ABOUT_ICON, 11, 17, 20, 20),
    dlg::LTEXT("Version:", IDC_ABOUT_VERSION_LABEL, 40, 10, 32, 8),
    dlg::LTEXT("", IDC_ABOUT_VERSION, 74, 10, 119, 8),
    dlg::LTEXT("This program is protected by copyright law.", IDC_STATIC, 40, 22, 153, 8),
    dlg::LTEXT("", IDC_ABOUT_BUILD_DATE, 40, 34, 153, 8),
    dlg::LTEXT("", IDC_ABOUT_COMPANY, 40, 46, 153, 8),
    dlg::DEFPUSHBUTTON("OK", IDOK, 143, 62, 50, 14, WS_GROUP),
};

constexpr DlgTemplate kAboutBox{IDD_ABOUTBOX,
                                "About Kavelin",
                                0,
                                0,
                                200,
                                82,
                                DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "MS Shell Dlg",
                                8,
                                kAboutControls};

// BS_ICON makes a button show an image in place of its caption. The pair is centred in the 212
// unit width: 14 + 86 + 12 + 86 + 14.
constexpr DlgControl kOpeningControls[] = {
    dlg::PUSHBUTTON("Open", IDC_OPEN_PROJECT, 14, 14, 86, 26, BS_ICON | WS_TABSTOP),
    dlg::PUSHBUTTON("Connect", IDC_CONNECT_DRIVE, 112, 14, 86, 26, BS_ICON | WS_TABSTOP),
};

// DS_CENTER centres the window, so the 0, 0 position has no effect.
constexpr DlgTemplate kOpeningScreen{IDD_OPENING_SCREEN,
                                     "Welcome to Kavelin",
                                     0,
                                     0,
                                     212,
                                     54,
                                     DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Shell Dlg",
                                     8,
                                     kOpeningControls};

}  // namespace

// The reference is to a static object and stays valid for the whole run.
const DlgTemplate& AboutBoxTemplate()
{
    return kAboutBox;
}

const DlgTemplate& OpeningScreenTemplate()
{
    return kOpeningScreen;
}

}  // namespace kv_resources

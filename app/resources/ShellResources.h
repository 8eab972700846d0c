#pragma once
// The program's own resources for its start-up, about box and opening screen:
// dialogs 100 and 105, the string table entries of the application, its
// version and its 46 document templates, and the images behind the icon and
// bitmap ids. RegisterShellResources puts them into the resource table (once
// is enough; a second call registers the same entries again).

#include <span>

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// Resource ids.
constexpr UINT IDR_MAINFRAME = 128;  // the frame's caption string and the program icon
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_OPENING_SCREEN = 105;
constexpr UINT IDS_RELEASE_SUFFIX = 2;     // a single blank: no release suffix
constexpr UINT AFX_IDS_APP_TITLE = 57344;  // "Kavelin"
constexpr UINT IDS_VERSION = 61449;        // "7,3,2,0"
constexpr UINT IDI_OPEN_PROJECT = 1015;
constexpr UINT IDI_CONNECT_DRIVE = 1016;
constexpr UINT IDB_SPLASH = 1044;

// About box controls.
constexpr int IDC_ABOUT_ICON = 3038;
constexpr int IDC_ABOUT_VERSION_LABEL = 3039;
constexpr int IDC_ABOUT_VERSION = 1856;
constexpr int IDC_ABOUT_BUILD_DATE = 2602;
constexpr int IDC_ABOUT_COMPANY = 3792;

// Opening screen controls.
constexpr int IDC_OPEN_PROJECT = 3371;
constexpr int IDC_CONNECT_DRIVE = 3372;

const DlgTemplate& AboutBoxTemplate();
const DlgTemplate& OpeningScreenTemplate();
std::span<const StringEntry> ShellStrings();

// Dialogs, strings and images into CResourceTable. The images are drawn here,
// so a QGuiApplication must exist.
void RegisterShellResources();

}  // namespace kv_resources

#pragma once
// The main window's resources: menu 128 with accelerator table 128, the three
// toolbars (128 Standard, 836 Configuration, 842 Command), the document tab
// menus 795 and 796, the status bar's pane strings, the pane titles and the
// images (toolbar strips, pane icons, the System Browser's strip 595 and the
// caption bar's bitmap 597). RegisterMainFrameResources puts them into the
// layer's registries; the images are drawn, so a QGuiApplication must exist.

#include <span>

#include "platform/ui/FrameTemplates.h"
#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDR_STANDARD_BAR = 128;
constexpr UINT IDR_CONFIGURATION_BAR = 836;
constexpr UINT IDR_COMMAND_BAR = 842;
constexpr UINT IDR_TAB_MENU = 795;
constexpr UINT IDR_TAB_DRAG_MENU = 796;
constexpr UINT IDB_SYSTEM_BROWSER = 595;
constexpr UINT IDB_CAPTION = 597;
constexpr UINT IDI_DRIVE_STATUS = 676;
constexpr UINT IDI_CRITICAL_EVENTS = 675;
constexpr UINT IDI_EVENT_COUNTERS = 674;
constexpr UINT IDI_HELP_BROWSER = 677;
constexpr UINT IDS_OUTLOOK_BAR = 285;
constexpr UINT IDS_DRIVE_STATUS = 291;
constexpr UINT IDS_CRITICAL_EVENTS = 301;
constexpr UINT IDS_EVENT_COUNTERS = 302;

const MenuTemplate& MainMenuTemplate();
const AcceleratorTemplate& MainAcceleratorTemplate();
const ToolBarTemplate& StandardBarTemplate();
const ToolBarTemplate& ConfigurationBarTemplate();
const ToolBarTemplate& CommandBarTemplate();
const MenuTemplate& TabMenuTemplate();
const MenuTemplate& TabDragMenuTemplate();
std::span<const StringEntry> MainFrameStrings();

void RegisterMainFrameResources();

}  // namespace kv_resources

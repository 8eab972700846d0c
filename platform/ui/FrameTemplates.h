#pragma once
// Menus, accelerator tables and toolbars compiled into the program, written as
// constexpr tables close to the resource statements they come from:
//
//   constexpr MenuItemTemplate kMainMenuItems[] = {
//     menu::POPUP("&File"),
//       menu::ITEM("&Open Project\tCtrl+O", 57601),
//       menu::SEPARATOR(),
//       menu::POPUP("Recent Projects"), menu::ITEM("Recent File", 57616), menu::END(),
//       menu::ITEM("E&xit", 57665),
//     menu::END(),
//   };
//   constexpr MenuTemplate kMainMenu{128, kMainMenuItems};
//
//   constexpr ACCEL kMainKeys[] = {{FCONTROL | FVIRTKEY, 'O', 57601}, {FVIRTKEY, VK_F1, 57670}};
//   constexpr AcceleratorTemplate kMainAccel{128, kMainKeys};
//
//   constexpr UINT kStandardButtons[] = {57601, 57603, ID_SEPARATOR, 32782};
//   constexpr ToolBarTemplate kStandardBar{128, 16, 15, kStandardButtons};
//
// Texts are Windows-1252; "\t" separates an item's text from its key text.
// Templates must have static storage: the resource registry keeps pointers.

#include <span>

#include "platform/ui/UiDefs.h"

// The id of a separator in a button list and of the status bar's message pane.
constexpr UINT ID_SEPARATOR = 0;

enum class MenuItemKind : std::uint8_t { Item, Separator, Popup, End };

struct MenuItemTemplate {
    MenuItemKind kind = MenuItemKind::Item;
    UINT id = 0;
    const char* text = "";
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED as the item starts
};

struct MenuTemplate {
    UINT id = 0;
    std::span<const MenuItemTemplate> items;
};

namespace menu {
constexpr MenuItemTemplate ITEM(const char* text, UINT id, UINT flags = 0)
{
    return {MenuItemKind::Item, id, text, flags};
}
constexpr MenuItemTemplate SEPARATOR()
{
    return {MenuItemKind::Separator, 0, "", 0};
}
constexpr MenuItemTemplate POPUP(const char* text, UINT flags = 0)
{
    return {MenuItemKind::Popup, 0, text, flags};
}
constexpr MenuItemTemplate END()
{
    return {MenuItemKind::End, 0, "", 0};
}
}  // namespace menu

// Accelerator entries: key is a virtual-key code when FVIRTKEY is set.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

struct AcceleratorTemplate {
    UINT id = 0;
    std::span<const ACCEL> entries;
};

// Toolbar buttons in order; ID_SEPARATOR (0) is a separator. Button images are
// taken from the image strips in the order of the non-separator buttons.
struct ToolBarTemplate {
    UINT id = 0;
    short cxImage = 16;
    short cyImage = 15;
    std::span<const UINT> buttons;
};

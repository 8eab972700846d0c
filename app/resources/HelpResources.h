#pragma once
// The help bar's resources: the page name of every help topic (a string per
// topic id), the tips of the Back and Forward buttons, toolbar 843 with its
// button images (1045 normal, 1046 hot, 1047 disabled) and the article tree's
// images (bitmap 605, magenta as the transparent colour).

#include <span>

#include "platform/ui/FrameTemplates.h"
#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDR_HELP_TOOLBAR = 843;
constexpr UINT IDB_HELP_TREE = 605;
constexpr UINT IDB_HELP_TOOLBAR = 1045;
constexpr UINT IDB_HELP_TOOLBAR_HOT = 1046;
constexpr UINT IDB_HELP_TOOLBAR_DISABLED = 1047;
constexpr UINT ID_HELP_BACK = 33011;
constexpr UINT ID_HELP_FORWARD = 33012;

// Topic id -> the page's file name in the help folder.
std::span<const StringEntry> HelpTopicPages();
const ToolBarTemplate& HelpToolBarTemplate();

// Strings, toolbar and images into the resource tables (a QGuiApplication
// must exist for the images).
void RegisterHelpResources();

}  // namespace kv_resources

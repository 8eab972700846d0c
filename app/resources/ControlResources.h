#pragma once
// The resources of the shared controls of the editing framework: the
// "Save Changes" dialog (813), the please-wait dialog (331), the Orvane
// warning (557), the please-wait strings and the error balloon's icon (1040).
// RegisterControlResources puts them into the resource table.

#include <span>

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_SAVE_CHANGES = 813;
constexpr UINT IDI_SAVE_CHANGES = 816;
// The error balloon's icon (an image of the resource table).
constexpr UINT IDB_ERROR_BALLOON_ICON = 1040;
constexpr int IDC_SAVE_KEEP = 3597;
constexpr int IDC_SAVE_HEADER = 3598;
constexpr int IDC_SAVE_ICON = 3599;
constexpr int IDC_SAVE_PAGES = 2680;
constexpr int IDC_SAVE_PROJECT = 3348;
constexpr int IDC_SAVE_STORE = 3603;

constexpr UINT IDD_WAIT = 331;
constexpr int IDC_WAIT_TEXT = 2752;
constexpr UINT IDS_WAIT_READING_NVM = 271;
constexpr UINT IDS_WAIT_DOWNLOADING = 274;
constexpr UINT IDS_WAIT_CONNECTING = 276;

constexpr UINT IDD_DISABLE_ORVANE = 557;
constexpr int IDC_DISABLE_ORVANE_TEXT = 3680;
constexpr int IDC_DISABLE_ORVANE_QUESTION = 3681;

const DlgTemplate& SaveChangesTemplate();
const DlgTemplate& WaitTemplate();
const DlgTemplate& DisableOrvaneTemplate();
std::span<const StringEntry> ControlStrings();

void RegisterControlResources();

}  // namespace kv_resources

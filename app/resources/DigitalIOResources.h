#pragma once
// The resources of the digital I/O pages: the "Digital I/O Conflicts" dialog
// (1060). RegisterDigitalIOResources puts them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The "Digital I/O Conflicts" dialog: its icon, the conflicting points and
// their functions.
constexpr UINT IDD_PDIO_CONFLICT = 1060;
constexpr UINT IDI_PDIO_CONFLICT = 816;
constexpr int IDC_PDIO_CONFLICT_ICON = 3869;
constexpr int IDC_PDIO_CONFLICT_LIST = 3868;

void RegisterDigitalIOResources();
// Registers them when the table lacks them.
void EnsureDigitalIOResources();

}  // namespace kv_resources

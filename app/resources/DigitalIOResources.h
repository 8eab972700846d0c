#pragma once
// The resources of the digital I/O pages: the "Digital I/O Conflicts" dialog
// (1060) and the "Extended I/O" view (1059). RegisterDigitalIOResources puts
// them into the resource table.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

// The "Digital I/O Conflicts" dialog: its icon, the conflicting points and
// their functions.
constexpr UINT IDD_PDIO_CONFLICT = 1060;
constexpr UINT IDI_PDIO_CONFLICT = 816;
constexpr int IDC_PDIO_CONFLICT_ICON = 3869;
constexpr int IDC_PDIO_CONFLICT_LIST = 3868;

// The "Extended I/O" view: the banks of each kind in use.
constexpr UINT IDD_IO_BOARD_VIEW = 1059;
constexpr int IDC_IOB_ANALOG_INPUTS = 3876;
constexpr int IDC_IOB_ANALOG_OUTPUTS = 3877;
constexpr int IDC_IOB_DIGITAL_INPUTS = 3866;
constexpr int IDC_IOB_DIGITAL_OUTPUTS = 3867;

void RegisterDigitalIOResources();
// Registers them when the table lacks them.
void EnsureDigitalIOResources();

}  // namespace kv_resources

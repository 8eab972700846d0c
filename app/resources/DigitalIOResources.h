#pragma once
// The resources of the digital I/O pages: the "Digital I/O Conflicts" dialog
// (1060), the "Extended I/O" view (1059) and the "Digital Outputs" view (150). RegisterDigitalIOResources puts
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

// The "Digital Outputs" view: the function tree, the assignment list, the
// active-level radios and the delete button.
constexpr UINT IDD_DIGITAL_OUTPUTS_VIEW = 150;
constexpr int IDC_DO_FUNCTIONS = 1146;
constexpr int IDC_DO_ASSIGNMENTS = 1147;
constexpr int IDC_DIO_DELETE = 1141;
constexpr int IDC_DIO_ACTIVE_LOW = 1143;
constexpr int IDC_DIO_ACTIVE_HIGH = 1144;

// The "Digital Inputs" view: the function tree, the assignment list and the
// hidden place of the capture pane; the radios and the delete button are the
// outputs view's.
constexpr UINT IDD_DIGITAL_INPUTS_VIEW = 134;
constexpr int IDC_DI_FUNCTIONS = 1140;
constexpr int IDC_DI_ASSIGNMENTS = 1155;
constexpr int IDC_DI_CAPTURE_PLACE = 3896;

// The "Capture" pane of the digital inputs view: one capture channel.
constexpr UINT IDD_CAPTURE_PANE = 582;
constexpr int IDC_CAP_SIGNAL = 3300;
constexpr int IDC_CAP_VALUE_LABEL = 3609;
constexpr int IDC_CAP_RAW = 3303;
constexpr int IDC_CAP_EQUALS = 3895;
constexpr int IDC_CAP_SCALED = 3299;
constexpr int IDC_CAP_UNIT = 3894;
constexpr int IDC_CAP_EDGE = 3301;
constexpr int IDC_CAP_MODE = 3302;
constexpr int IDC_CAP_SET_RESET = 3298;

void RegisterDigitalIOResources();
// Registers them when the table lacks them.
void EnsureDigitalIOResources();

}  // namespace kv_resources

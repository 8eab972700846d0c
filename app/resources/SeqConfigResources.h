#pragma once
// The resources of the sequence editor view (template 803).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_SEQ_CONFIG = 803;

constexpr int IDC_SEQ_FUNCTIONS_GROUP = 1113;
constexpr int IDC_SEQ_PALETTE = 1102;
constexpr int IDC_SEQ_STEPS = 1103;
constexpr int IDC_SEQ_NAME_LABEL = 1114;
constexpr int IDC_SEQ_NAME = 1104;
constexpr int IDC_SEQ_PAGE_LABEL = 1115;
constexpr int IDC_SEQ_PAGE = 1105;
constexpr int IDC_SEQ_ID_LABEL = 1116;
constexpr int IDC_SEQ_ID = 1106;
constexpr int IDC_SEQ_USED_LABEL = 1117;
constexpr int IDC_SEQ_USED = 1107;
constexpr int IDC_SEQ_SINGLE_STEP = 1108;
constexpr int IDC_SEQ_STOP = 1109;
constexpr int IDC_SEQ_RUN = 1110;
constexpr int IDC_SEQ_PANE_PLACE = 1111;
constexpr int IDC_SEQ_IO_GROUP = 1118;
constexpr int IDC_SEQ_IO_TREE = 1112;
constexpr int IDC_SEQ_UP = 3317;
constexpr int IDC_SEQ_DOWN = 3318;
constexpr int IDC_SEQ_DELETE = 1141;
constexpr int IDC_SEQ_NEXT_INVALID = 1142;

// The step list's images: four 16 by 16 cells on magenta (the mask): an
// ordinary step, an invalid one, one carrying a breakpoint, the executing
// one. The header's: 12 by 12 cells on magenta.
constexpr UINT IDB_SEQ_STEP_IMAGES = 141;
constexpr UINT IDB_SEQ_HEADER_IMAGES = 139;
constexpr COLORREF kSeqImageMask = 0xFF00FF;
// The button going to the next sequence with an invalid step, enabled and
// disabled (the move and delete buttons take the shared bitmaps 587 to 594
// and the hand cursor 425).
constexpr UINT IDB_SEQ_NEXT_INVALID = 1063;
constexpr UINT IDB_SEQ_NEXT_INVALID_DISABLED = 1064;

// Adds template 803 and the view's images to the resource table once.
void EnsureSeqConfigResources();

}  // namespace kv_resources

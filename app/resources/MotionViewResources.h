#pragma once
// The resources of the motion configuration views: the index edit dialog
// (102), the move configuration view (131) and the motion-engine start-up
// view (851).

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_INDEX_EDIT = 102;
constexpr UINT IDD_MOVE_CONFIG = 131;
constexpr UINT IDD_MOTION_ENGINE_STARTUP = 851;

// Dialog 102.
constexpr int IDC_IE_GROUP = 1031;
constexpr int IDC_IE_MOTION_LABEL = 1041;
constexpr int IDC_IE_MOTION = 1002;
constexpr int IDC_IE_TYPE_LABEL = 1042;
constexpr int IDC_IE_TYPE = 1003;
constexpr int IDC_IE_NAME_LABEL = 1043;
constexpr int IDC_IE_NAME = 1000;
constexpr int IDC_IE_COMMENT_LABEL = 1039;
constexpr int IDC_IE_COMMENT = 1040;
constexpr int IDC_IE_MOVE_PLACE = 3696;
constexpr int IDC_IE_REG_PLACE = 3697;

// Dialog 131: where the edit pane and the calculation pane go.
constexpr int IDC_MCV_EDIT_PLACE = 1053;
constexpr int IDC_MCV_CALCS_PLACE = 1075;

// Dialog 851.
constexpr int IDC_MES_MODE_GROUP = 3701;
constexpr int IDC_MES_INDEXER = 3702;
constexpr int IDC_MES_SEQUENCER = 3703;
constexpr int IDC_MES_FIRST_ENABLE = 1364;
constexpr int IDC_MES_SEQUENCE_LABEL = 3757;
constexpr int IDC_MES_SEQUENCE = 3704;
constexpr int IDC_MES_SOURCE_GROUP = 3705;
constexpr int IDC_MES_DIGITAL_INPUTS = 3706;
constexpr int IDC_MES_NETWORK = 3707;
constexpr int IDC_MES_ROTARY_GROUP = 3708;
constexpr int IDC_MES_ROTARY = 3709;
constexpr int IDC_MES_ROLLOVER_LABEL = 3710;
constexpr int IDC_MES_ROLLOVER_UNIT = 3711;
constexpr int IDC_MES_ROLLOVER = 3712;

// Adds the three templates to the resource table once.
void EnsureMotionViewResources();

}  // namespace kv_resources

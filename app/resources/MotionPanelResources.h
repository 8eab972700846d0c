#pragma once
// The resources of the Motion Panel: the execution panes (index 848, jog 849,
// dynamic index 850, PVT 857), the status pane (852), the jog edit pane (845),
// the two pane toolbars (163, 840) with their images, and the command texts.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_JOG_EDIT = 845;
constexpr UINT IDD_INDEX_EXEC = 848;
constexpr UINT IDD_JOG_EXEC = 849;
constexpr UINT IDD_DYN_OP_EXEC = 850;
constexpr UINT IDD_EXEC_STATUS = 852;
constexpr UINT IDD_PVT_EXEC = 857;

// Toolbars and their normal, hot and disabled images.
constexpr UINT IDR_MOTION_EXEC_BAR = 163;
constexpr UINT IDR_JOG_EXEC_BAR = 840;
constexpr UINT IDB_MOTION_EXEC_DISABLED = 845;
constexpr UINT IDB_MOTION_EXEC_HOT = 847;
constexpr UINT IDB_MOTION_EXEC = 848;
constexpr UINT IDB_JOG_EXEC_HOT = 849;
constexpr UINT IDB_JOG_EXEC_DISABLED = 850;
constexpr UINT IDB_JOG_EXEC = 851;
constexpr UINT IDB_PVT_EXEC_DISABLED = 1041;
constexpr UINT IDB_PVT_EXEC = 1042;
constexpr UINT IDB_PVT_EXEC_HOT = 1043;

// Commands of the execution panes.
constexpr UINT ID_MOTION_HOME = 32966;
constexpr UINT ID_MOTION_HALT = 32967;
constexpr UINT ID_MOTION_REVERSE = 32968;
constexpr UINT ID_MOTION_FORWARD = 32969;
constexpr UINT ID_MOTION_LOOP_REVERSE = 32970;
constexpr UINT ID_MOTION_FORWARD_LOOP = 32971;
constexpr UINT ID_MOTION_CYCLE = 32972;
constexpr UINT ID_PVT_RUN = 32975;
constexpr UINT ID_PVT_REPEAT = 32981;

// The hidden placeholder of the embedded motion pane (848, 849, 850).
constexpr int IDC_MOTION_PLACEHOLDER = 3696;

// Pane 848.
constexpr int IDC_IX_GROUP = 3702;
constexpr int IDC_IX_MOTION_LABEL = 3703;
constexpr int IDC_IX_MOTION = 1002;
constexpr int IDC_IX_NAME_LABEL = 3704;
constexpr int IDC_IX_NAME = 1000;
constexpr int IDC_IX_TYPE_LABEL = 3705;
constexpr int IDC_IX_TYPE = 1001;

// Pane 849.
constexpr int IDC_JX_JOG_LABEL = 3706;
constexpr int IDC_JX_JOG = 3700;

// Pane 850.
constexpr int IDC_DX_TYPE_LABEL = 3707;
constexpr int IDC_DX_TYPE = 1003;

// Pane 852.
constexpr int IDC_ST_GROUP = 3713;
constexpr int IDC_ST_LIST = 3714;

// Pane 857.
constexpr int IDC_PV_OPEN = 2842;
constexpr int IDC_PV_FILE_LABEL = 3718;
constexpr int IDC_PV_FILE = 3719;

// Pane 845: labels, edits and unit labels of the jog settings.
constexpr int IDC_JE_GROUP = 1032;
constexpr int IDC_JE_V0_LABEL = 3691;
constexpr int IDC_JE_V0 = 3692;
constexpr int IDC_JE_V0_UNIT = 3690;
constexpr int IDC_JE_V1_LABEL = 3693;
constexpr int IDC_JE_V1 = 3694;
constexpr int IDC_JE_V1_UNIT = 3695;
constexpr int IDC_JE_V2_LABEL = 3698;
constexpr int IDC_JE_V2 = 3696;
constexpr int IDC_JE_V2_UNIT = 3699;
constexpr int IDC_JE_V3_LABEL = 3700;
constexpr int IDC_JE_V3 = 3697;
constexpr int IDC_JE_V3_UNIT = 3701;
constexpr int IDC_JE_ACCEL_LABEL = 1014;
constexpr int IDC_JE_ACCEL = 1015;
constexpr int IDC_JE_ACCEL_UNIT = 1016;
constexpr int IDC_JE_DECEL_LABEL = 1017;
constexpr int IDC_JE_DECEL = 1018;
constexpr int IDC_JE_DECEL_UNIT = 1019;
constexpr int IDC_JE_JERK_LABEL = 1020;
constexpr int IDC_JE_JERK = 1021;
constexpr int IDC_JE_JERK_UNIT = 1022;

// Registers the templates, toolbars, images and texts once.
void RegisterMotionPanelResources();

}  // namespace kv_resources

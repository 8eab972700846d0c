#pragma once
// The resources of the "AutoComm" page (form 300): the drive's present
// feedback and commutation settings beside the values of the last
// auto-commutation run. EnsureAutoCommViewResources puts them into the
// resource table on first use.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_AUTOCOMM_RESULTS = 300;

constexpr int IDC_AC_START = 1016;
constexpr int IDC_AC_REACQUIRE = 2492;
constexpr int IDC_AC_HIDDEN_COMBO = 3726;

// Motor encoder row.
constexpr int IDC_AC_ENCODER_LABEL = 1890;
constexpr int IDC_AC_PRESENT_ENCODER = 3719;
constexpr int IDC_AC_ENCODER = 3348;
// Index row.
constexpr int IDC_AC_INDEX_LABEL = 1892;
constexpr int IDC_AC_PRESENT_INDEX = 3721;
constexpr int IDC_AC_INDEX = 3722;
// Resolution row.
constexpr int IDC_AC_RESOLUTION_LABEL = 1891;
constexpr int IDC_AC_PRESENT_RESOLUTION = 1955;
constexpr int IDC_AC_RESOLUTION = 1929;
constexpr int IDC_AC_RESOLUTION_UNIT = 3725;
// Polarity row.
constexpr int IDC_AC_POLARITY_LABEL = 2117;
constexpr int IDC_AC_PRESENT_POLARITY = 2119;
constexpr int IDC_AC_POLARITY = 2120;
// Halls section.
constexpr int IDC_AC_HALLS_SECTION = 3731;
constexpr int IDC_AC_HALLS_LINE = 3732;
constexpr int IDC_AC_HALLS_LABEL = 1889;
constexpr int IDC_AC_PRESENT_HALLS = 3720;
constexpr int IDC_AC_HALLS = 3718;
constexpr int IDC_AC_ANGLE_LABEL = 1926;
constexpr int IDC_AC_PRESENT_PHASING = 1954;
constexpr int IDC_AC_PHASING = 1984;
// Commutation section.
constexpr int IDC_AC_COMMUTATION_SECTION = 3729;
constexpr int IDC_AC_COMMUTATION_LINE = 3730;
constexpr int IDC_AC_TYPE_LABEL = 3723;
constexpr int IDC_AC_PRESENT_TYPE = 2082;
constexpr int IDC_AC_TYPE = 3727;
constexpr int IDC_AC_SYNC_LABEL = 3724;
constexpr int IDC_AC_PRESENT_SYNC = 2083;
constexpr int IDC_AC_SYNC = 3728;

const DlgTemplate& AutoCommViewTemplate();
void EnsureAutoCommViewResources();

}  // namespace kv_resources

#pragma once
// The resources of the multimeter view (216): the chosen signal's name, the
// value's seven-segment display with its unit, the "Change Signal" button,
// the maximum and minimum displays with their units and "Reset" buttons, and
// the "Scaling" group with its five scale radios, their labels and "Auto
// Scaling".

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_MULTIMETER = 216;
constexpr int IDC_MULTIMETER_NAME = 2670;
constexpr int IDC_MULTIMETER_VALUE = 2768;
constexpr int IDC_MULTIMETER_VALUE_UNIT = 2847;
constexpr int IDC_MULTIMETER_CHANGE_SIGNAL = 1002;
constexpr int IDC_MULTIMETER_MAXIMUM = 2776;
constexpr int IDC_MULTIMETER_MAXIMUM_UNIT = 2777;
constexpr int IDC_MULTIMETER_RESET_MAXIMUM = 2673;
// The five scale radios: mega, kilo, one, milli, micro.
constexpr int IDC_MULTIMETER_SCALE_FIRST = 2769;
constexpr int IDC_MULTIMETER_SCALE_LAST = 2773;
// The labels beside them.
constexpr int IDC_MULTIMETER_SCALE_LABEL_FIRST = 3001;
constexpr int IDC_MULTIMETER_SCALE_LABEL_LAST = 3005;
constexpr int IDC_MULTIMETER_AUTO_SCALING = 2848;
constexpr int IDC_MULTIMETER_MINIMUM = 2774;
constexpr int IDC_MULTIMETER_MINIMUM_UNIT = 2775;
constexpr int IDC_MULTIMETER_RESET_MINIMUM = 1010;

// Adds the template to the resource table once.
void EnsureMultimeterResources();

}  // namespace kv_resources

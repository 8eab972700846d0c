#pragma once

namespace qvx_drive {

class Gearing;

// Reduces the gearing's ratio: the input counts rounded half up and the
// output counts rounded half away from zero (both through the checked
// conversion), then divided by every prime from 2 to 251 that divides both,
// as often as it does. A pair of zeros is left as it is.
void ReduceGearingRatio(Gearing& gearing);

}  // namespace qvx_drive

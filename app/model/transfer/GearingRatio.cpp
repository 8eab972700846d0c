/*
 * Brings a gearing's two count terms to whole numbers and cancels their common prime factors up to
 * 251.
 */
#include "app/model/transfer/GearingRatio.h"

#include "app/model/Gearing.h"
#include "app/model/transfer/ParameterConversion.h"

#include <array>
#include <cmath>

namespace qvx_drive {

namespace {
namespace gearing_ratio {

constexpr std::array<int, 54> kPrimes = {2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,
                                         47,  53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107,
                                         109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181,
                                         191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251};

}  // namespace gearing_ratio
}  // namespace

void ReduceGearingRatio(Gearing& gearing)
{
    // Half rounds up here, so 2.5 becomes 3 and -2.5 becomes -2.
    int32_t input = ToParameterInt(std::floor(gearing.GetInputCounts() + 0.5));
    int32_t output = ToParameterInt(gearing.GetOutputCounts());
    // 0 stays divisible by every prime: a pair of zeros has no reduced form.
    if (input == 0 && output == 0)
        return;
    for (int prime : gearing_ratio::kPrimes) {
        // For 1000:400, 2 divides out three times to 125:50, then 5 twice to 5:2. A common factor
        // above 251 stays: 514:1028 ends at 257:514. With one term 0 the loop still ends, because
        // the other runs out of factors.
        while (input % prime == 0 && output % prime == 0) {
            input /= prime;
            output /= prime;
        }
    }
    gearing.SetInputCounts(input);
    gearing.SetOutputCounts(output);
}

}  // namespace qvx_drive

/*
 * Decides whether two wirings can coexist, first by the pins they occupy, then by the shared
 * resource they configure.
 */
#include "app/model/PinAssignment.h"

namespace qvx_drive {

bool PinAssignmentsCompatible(const PinAssignment& a, const PinAssignment& b)
{
    if ((a.inputMask & b.inputMask) != 0 || (a.outputMask & b.outputMask) != 0)
        return false;
    if (a.sharedResource == 0 || b.sharedResource == 0 || a.sharedResource != b.sharedResource)
        return true;
    if (a.settingA != 0 && a.settingA == b.settingA)
        return true;
    // Reached with settings A unstated or different: A 1 and 2 with B 5 and 5 still passes.
    return a.settingB != 0 && a.settingB == b.settingB;
}

}  // namespace qvx_drive

/*
 * Turns the motion engine's status number into display text and tells whether it counts as
 * stopped.
 */
#include "app/model/MotionEngineSettings.h"

#include <array>

namespace qvx_drive {

namespace {

// The position is the status number, so entries must not be reordered; statuses 6 and 10 share one
// text.
constexpr std::array<std::string_view, 16> kStatusTexts = {
    "Disabled",     "Ready",       "Executing", "Loading",      "Bad Program",  "Bad Parameter",
    "Bad Function", "Halting",     "Not Homed", "Bridge Wrong", "Bad Function", "Fault On Test",
    "Single Step",  "Break Point", "Faulted",   "Aborted"};

}  // namespace

std::string_view MotionEngineSettings::GetStatusText(int32_t status)
{
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (status < 0 || status >= static_cast<int32_t>(kStatusTexts.size()))
        return {};
    return kStatusTexts[static_cast<std::size_t>(status)];
}

// Status 4 also counts as idle in IsIdle, so the two tests can both be true. Halting (7) and
// aborted (15) are not included.
bool MotionEngineSettings::IsStopped() const
{
    switch (m_status) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
        return true;
    default:
        return false;
    }
}

}  // namespace qvx_drive

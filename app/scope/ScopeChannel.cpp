/*
 * Formats a channel's offset for display by dividing the stored value by the scale's step factor,
 * so 1500 at a factor of 1000 reads "1.5000" before the unit.
 */
#include "app/scope/ScopeChannel.h"

#include <charconv>

std::string ScopeChannel::GetOffsetText() const
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, offset / scale.GetStepFactor(), std::chars_format::fixed, 4);
    std::string number = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.0000");
    // At least five places, right-aligned, as "%5.4f" gives.
    if (number.size() < 5)
        number.insert(0, 5 - number.size(), ' ');
    return number + " " + scale.GetUnitText();
}

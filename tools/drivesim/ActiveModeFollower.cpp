/*
 * Keeps the status block 0xD3 in step with two blocks that are written to the simulated drive.
 * FollowActiveModeSelection registers one follower for the selection request and one for the
 * amplifier enable block, and each edits the shared image map in place. The first fills status
 * words 0 and 1, the second changes bits of word 3, so neither disturbs the other's result. If a
 * block is absent, the status stays as it was.
 */
#include "tools/drivesim/ActiveModeFollower.h"

#include <cstdint>
#include <map>
#include <vector>

#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace active_mode_follower {

using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

constexpr std::uint16_t kSelectionRequestIndex = 0xD1;
constexpr std::uint16_t kActiveModeStatusIndex = 0xD3;

std::uint32_t WordAt(const std::vector<std::uint8_t>& image, std::size_t word)
{
    const std::size_t at = 2 * word;
    return at + 1 < image.size() ? static_cast<std::uint32_t>(image[at] | image[at + 1] << 8) : 0;
}

void PutWord(std::vector<std::uint8_t>& image, std::size_t word, std::uint32_t value)
{
    const std::size_t at = 2 * word;
    // A word past the end is dropped; the image never grows.
    if (at + 1 >= image.size())
        return;
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void TakeRequest(Images& images)
{
    const auto request = images.find(kSelectionRequestIndex);
    const auto status = images.find(kActiveModeStatusIndex);
    if (request == images.end() || status == images.end())
        return;
    PutWord(status->second, 0, WordAt(request->second, 0));
    PutWord(status->second, 1, WordAt(request->second, 1));
}

void TakeParameterSets(Images& images)
{
    const auto enable = images.find(DriveProfile::kAmplifierEnableIndex);
    const auto status = images.find(kActiveModeStatusIndex);
    // Word 1 needs 4 bytes and word 3 needs 8. Without the size check a short enable block would
    // read as 0 and set all three status bits.
    if (enable == images.end() || status == images.end() || enable->second.size() < 4 || status->second.size() < 8)
        return;
    const std::uint32_t second = WordAt(enable->second, 1);
    // Spreads request bits 0, 1 and 2 to status bits 0, 2 and 4: 0x5 becomes 0x11.
    const std::uint32_t sets = (second & 0x1) | (second & 0x2) << 1 | (second & 0x4) << 2;
    // The status bits are inverted: a requested set reads 0, the others 1. For 0x11 only 0x04 of
    // the mask 0x15 stays set, and bits outside the mask keep their value.
    PutWord(status->second, 3, (WordAt(status->second, 3) | 0x15) & ~sets);
}

}  // namespace active_mode_follower
}  // namespace

void FollowActiveModeSelection(DriveSimulator& drive)
{
    drive.SetImageFollower(active_mode_follower::kSelectionRequestIndex, active_mode_follower::TakeRequest);
    drive.SetImageFollower(DriveProfile::kAmplifierEnableIndex, active_mode_follower::TakeParameterSets);
}

}  // namespace drivesim

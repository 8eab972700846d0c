#pragma once
// What the end-to-end tests of parameter blocks share: a simulated drive of
// one feature level, and a verified read or write of one block through the
// drive session.

#include <cstdint>
#include <string>

#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"

namespace sessionrig {

// A drive whose firmware has the plain feature level `level`.
inline drivesim::DriveProfile ProfileOfLevel(std::uint32_t level)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = level;
    const std::string text = FirmwareTextOfLevel(level);
    if (text.starts_with("X ")) {
        // A numbered firmware version "X n 0 0": the drive reports "n.0".
        const std::string number = text.substr(2, text.find(' ', 2) - 2);
        profile.firmwareText = "QVX300 " + number + ".0 0";
        profile.releaseNumber = static_cast<std::uint16_t>(std::stoul(number));
        profile.versionWord = profile.releaseNumber;
    } else {
        profile.firmwareText = text;
    }
    return profile;
}

// The request's ticket ended with success and the manager is idle again, so
// no read-back of the request is still to come.
inline bool ReadBlock(SessionRig& rig, std::uint32_t code)
{
    std::uint32_t ticket = 0;
    std::int32_t status = 0;
    return rig.Session().QueueVerifiedRead(code, &ticket) && rig.Session().WaitTicket(ticket, 20s, &status) &&
           rig.Session().Manager().WaitForIdle(20s) && status == 1;
}

inline bool WriteBlock(SessionRig& rig, std::uint32_t code)
{
    std::uint32_t ticket = 0;
    std::int32_t status = 0;
    return rig.Session().QueueVerifiedWrite(code, &ticket) && rig.Session().WaitTicket(ticket, 20s, &status) &&
           rig.Session().Manager().WaitForIdle(20s) && status == 1;
}

}  // namespace sessionrig

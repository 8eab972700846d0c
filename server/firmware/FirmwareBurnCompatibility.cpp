// The tests that decide whether a segment of a firmware file fits the
// connected drive.

#include <string>
#include <vector>

#include "server/firmware/FirmwareBurn.h"
#include "server/store/DriveParameterStore.h"

namespace {

// Compares whole entries, so a board name that is only part of an entry does not match; either of
// the two spellings is enough.
bool IsListed(const std::string& list, const std::string& name, const std::string& alsoName)
{
    std::vector<std::string> entries;
    SplitCommaList(list, entries);
    for (const std::string& entry : entries)
        if (entry == name || entry == alsoName)
            return true;
    return false;
}

}  // namespace

bool CFirmwareBurn::IsControlBoardListed() const
{
    // Empty entries are never listed, so an empty board name matches nothing.
    return IsListed(versionTexts_[BOARD_LIST], versionTexts_[BOARD_NAME], std::to_string(boardHardwareNumber_));
}

// Gives -1 when the boot loader id for this image type is still 0, 0 when nothing matches and a
// positive level otherwise. IsSegmentForThisHardware looks only at the sign.
int32_t CFirmwareBurn::GetHardwareMatchLevel(int32_t requiredLevel) const
{
    const std::string& imageType = versionTexts_[IMAGE_TYPE];
    const bool wide = wideBoard_ != 0;
    if (imageType.find("FPGA") != std::string::npos || imageType.find("COPROC") != std::string::npos) {
        if (fpgaBootLoaderId_ == 0)
            return -1;
        if (requiredLevel == fpgaBootLoaderId_)
            return wide ? 34 : 2;
    } else {
        if (bootLoaderId_ == 0)
            return -1;
        if (requiredLevel == bootLoaderId_)
            return wide ? 33 : 1;
    }
    const bool narrowLevel = requiredLevel >= 1 && requiredLevel <= 32;
    // Fallback for wide boards whose boot loader id is above 32. With bootLoaderId_ 40 and a
    // required level of 5, the equality tests fail and 5 is returned, so the segment is accepted;
    // 0x8001 gives 2.
    if ((narrowLevel || requiredLevel == 0x8001) && wide && bootLoaderId_ > 32)
        return narrowLevel ? requiredLevel : 2;
    return 0;
}

// A required level of 0 means no hardware condition and counts as level 1. A DOWNGRADE segment
// passes on the level alone, before the name list is consulted.
bool CFirmwareBurn::IsSegmentForThisHardware(int32_t requiredLevel, const std::string& list,
                                             const std::string& name) const
{
    const int32_t level = requiredLevel != 0 ? GetHardwareMatchLevel(requiredLevel) : 1;
    if (level <= 0)
        return false;
    if (versionTexts_[IMAGE_TYPE] == "DOWNGRADE")
        return true;
    std::vector<std::string> entries;
    SplitCommaList(list, entries);
    for (const std::string& entry : entries)
        if (entry == name)
            return true;
    return false;
}

bool CFirmwareBurn::MatchesDriveFirmware(const std::string& text)
{
    const bool matches = text == versionTexts_[DRIVE_BOOT_LOADER];
    if (imageKind_ == IMAGE_KIND_BOOTLOADER)
        kindsCurrent_ |= 0x01;
    return matches;
}

// The restart is left out only when both version texts are boot loader firmware and the board's
// width agrees with the provided id. A provided id of 33 on a board that is not wide therefore
// asks for a restart.
bool CFirmwareBurn::IsBootloaderRestartNeeded() const
{
    const bool bringsWideBoard = providedBootLoaderId_ > 32;
    return !(IsBootloaderFirmware(versionTexts_[BOOT_LOADER_AT_START]) &&
             IsBootloaderFirmware(versionTexts_[IMAGE_VERSION]) && (wideBoard_ != 0) == bringsWideBoard);
}

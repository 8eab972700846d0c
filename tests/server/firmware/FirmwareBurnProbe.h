/*
 * Lets tests call single steps of CFirmwareBurn and set or read its state directly, instead of
 * driving a whole update. The using-declarations add no state and no behaviour, so a test still
 * runs the engine's own code. A typical test creates a probe, may call SetNarrowDrive, overwrites
 * the fields its case varies, calls one check and then looks at the result or the changed fields.
 * SetNarrowDrive has to come before the overwrites, because it assigns its fields unconditionally.
 */
#pragma once
// The engine with the members its checks read and write opened to the tests.

#include <string>

#include "server/firmware/FirmwareBurn.h"

// A using-declaration compiles only for a member the derived class may access, so making one of
// these private in CFirmwareBurn, or renaming it, breaks the build here. Each function name brings
// all its overloads with it.
class CFirmwareBurnProbe : public CFirmwareBurn {
public:
    using CFirmwareBurn::BOARD_LIST;
    using CFirmwareBurn::BOARD_NAME;
    using CFirmwareBurn::BOOT_LOADER_AT_START;
    using CFirmwareBurn::BOOT_LOADER_LIST;
    using CFirmwareBurn::COPROC_VERSION;
    using CFirmwareBurn::DRIVE_BOOT_LOADER;
    using CFirmwareBurn::FPGA_VERSION;
    using CFirmwareBurn::IMAGE_BYTE_COUNT;
    using CFirmwareBurn::IMAGE_TYPE;
    using CFirmwareBurn::IMAGE_VERSION;

    using CFirmwareBurn::ClassifyFirstLine;
    using CFirmwareBurn::ClearStatus;
    using CFirmwareBurn::CloseFirmwareFile;
    using CFirmwareBurn::CurrentStatus;
    using CFirmwareBurn::GetHardwareMatchLevel;
    using CFirmwareBurn::IsBootloaderRestartNeeded;
    using CFirmwareBurn::IsControlBoardListed;
    using CFirmwareBurn::IsReleaseNewer;
    using CFirmwareBurn::IsSegmentForThisHardware;
    using CFirmwareBurn::MatchesDriveFirmware;
    using CFirmwareBurn::OpenFirmwareFile;
    using CFirmwareBurn::PostStatus;
    using CFirmwareBurn::QueuedStatuses;
    using CFirmwareBurn::ReadImageFileType;
    using CFirmwareBurn::ReadOperationalMode;
    using CFirmwareBurn::ReadSegmentFileHeader;
    using CFirmwareBurn::ReadSegmentHeader;
    using CFirmwareBurn::RebootDrive;
    using CFirmwareBurn::ResetBurnState;
    using CFirmwareBurn::ScheduleStep;
    using CFirmwareBurn::SetProgress;
    using CFirmwareBurn::Step;
    using CFirmwareBurn::ValidateReleaseFile;

    using CFirmwareBurn::boardHardwareNumber_;
    using CFirmwareBurn::bootLoaderId_;
    using CFirmwareBurn::disableTicket_;
    using CFirmwareBurn::downgradeName_;
    using CFirmwareBurn::downgradeSegmentFound_;
    using CFirmwareBurn::downgradeStartPosition_;
    using CFirmwareBurn::driveFirmwareName_;
    using CFirmwareBurn::engineeringOption_;
    using CFirmwareBurn::expectApplication_;
    using CFirmwareBurn::firmwareFile_;
    using CFirmwareBurn::fpgaBootLoaderId_;
    using CFirmwareBurn::headerNameLine_;
    using CFirmwareBurn::imageByteCount_;
    using CFirmwareBurn::imageKind_;
    using CFirmwareBurn::kindsCurrent_;
    using CFirmwareBurn::kindsToUpdate_;
    using CFirmwareBurn::linkType_;
    using CFirmwareBurn::mainStartPosition_;
    using CFirmwareBurn::nameMode_;
    using CFirmwareBurn::nextSegmentPosition_;
    using CFirmwareBurn::pass_;
    using CFirmwareBurn::prepared_;
    using CFirmwareBurn::providedBootLoaderId_;
    using CFirmwareBurn::providedFpgaBootLoaderId_;
    using CFirmwareBurn::rateText_;
    using CFirmwareBurn::reconfigure_;
    using CFirmwareBurn::requiredLevel_;
    using CFirmwareBurn::safeBurnOption_;
    using CFirmwareBurn::savedPowerUpValue_;
    using CFirmwareBurn::state_;
    using CFirmwareBurn::totalBlocks_;
    using CFirmwareBurn::tryCounter_;
    using CFirmwareBurn::upgradeName_;
    using CFirmwareBurn::versionTexts_;
    using CFirmwareBurn::wideBoard_;

    // A drive with a narrow board "QB-200" (hardware number 12), boot-loader
    // ids 1 and 0x8001, boot loader "BL 1.0" and no FPGA or co-processor.
    void SetNarrowDrive()
    {
        versionTexts_[BOARD_NAME] = "QB-200";
        boardHardwareNumber_ = 12;
        // With the wide flag clear, a MAIN image that requires 1 reaches match level 1 on this
        // drive.
        bootLoaderId_ = 1;
        // An FPGA image that requires 0x8001 matches this id and reaches level 2.
        fpgaBootLoaderId_ = 0x8001;
        wideBoard_ = 0;
        versionTexts_[DRIVE_BOOT_LOADER] = "BL 1.0";
        // Both boot-loader texts start out equal, as on a drive whose boot loader has not changed
        // since the start.
        versionTexts_[BOOT_LOADER_AT_START] = "BL 1.0";
        driveFirmwareName_ = "7,3,2,0";
    }
};

// Firmware files through the three validating readers of the burn engine:
// the release validation, the single-segment reader and the
// hardware-requirements reader, against a drive whose hardware levels the
// input chooses. Every reader ends (libFuzzer's time-out catches a pass that
// never ends), closes the file, and leaves either no error or one of the
// codes the checks post, with a message; a release that validates leaves
// the burn at a start position inside the file.
//
// Input: one byte choosing the reader, one byte the boot-loader id (above
// 32 is a wide board), one byte whether the drive has an FPGA boot loader,
// then the file's bytes.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "server/firmware/FirmwareBurn.h"

namespace {

fuzz::Folder& Files()
{
    static fuzz::Folder folder("firmware");
    return folder;
}

class CFuzzedFirmwareBurn : public CFirmwareBurn {
public:
    void Run(int reader, int32_t bootLoaderId, bool hasFpga, const std::string& path, std::size_t fileSize,
             std::streamoff firstLineEnd)
    {
        versionTexts_[BOARD_NAME] = "QB-200";
        boardHardwareNumber_ = 12;
        bootLoaderId_ = bootLoaderId;
        fpgaBootLoaderId_ = hasFpga ? 0x8001 : 0;
        wideBoard_ = bootLoaderId > 32 ? 1 : 0;
        versionTexts_[DRIVE_BOOT_LOADER] = "BL 1.0";
        versionTexts_[BOOT_LOADER_AT_START] = "BL 1.0";
        versionTexts_[FPGA_VERSION] = hasFpga ? "FPGA 1.0" : "";
        driveFirmwareName_ = "7,3,2,0";
        downgradeName_ = path;
        nextSegmentPosition_ = firstLineEnd;

        if (reader == 0)
            ValidateReleaseFile();
        else if (reader == 1)
            ReadSegmentFileHeader();
        else
            ReadImageFileType();

        FUZZ_CHECK(!firmwareFile_.is_open());
        static const std::set<int32_t> codes{ERRORS_NO_ERROR,
                                             ERRORS_INVALID_FILE,
                                             ERRORS_UNABLE_TO_OPEN_FILE,
                                             ERRORS_INVALID_FILE_TYPE,
                                             ERRORS_ALTERED_FILE_FORMAT,
                                             ERRORS_UNEXPECTED_END_OF_FILE,
                                             ERRORS_SEGMENT_BOOTLOADER_REQ_NOT_MET,
                                             ERRORS_MISSING_BOOTLOADER_SEGMENT,
                                             ERRORS_NO_COMPATIBLE_MAIN_TO_CONTROLBOARD,
                                             ERRORS_NO_COMPATIBLE_DRIVER_TO_CONTROLBOARD,
                                             ERRORS_NO_COMPATIBLE_FPGA_TO_CONTROLBOARD,
                                             ERRORS_FILE_NOT_COMPATIBLE_TO_CONTROLBOARD,
                                             ERRORS_NO_COMPATIBLE_DOWNGRADE_SEGMENT};
        const BurnStatus status = CurrentStatus();
        FUZZ_CHECK(codes.count(status.code) == 1);
        FUZZ_CHECK(status.code == ERRORS_NO_ERROR || !status.text.empty());
        FUZZ_CHECK(totalBlocks_ >= 0);
        if (reader == 0 && status.code == ERRORS_NO_ERROR) {
            FUZZ_CHECK((nameMode_ == 0 && pass_ == 3) || (nameMode_ == 1 && pass_ == 2));
            FUZZ_CHECK(nextSegmentPosition_ > 0 && nextSegmentPosition_ <= static_cast<std::streamoff>(fileSize));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int reader = in.Byte() % 3;
    const int32_t bootLoaderId = in.Byte();
    const bool hasFpga = in.Bool();
    const auto bytes = in.Rest();

    Files().Empty();
    Files().Write("input.kff", bytes);
    const auto lineFeed = std::find(bytes.begin(), bytes.end(), std::uint8_t{'\n'});
    const std::streamoff firstLineEnd =
        lineFeed == bytes.end() ? static_cast<std::streamoff>(bytes.size()) : (lineFeed - bytes.begin()) + 1;

    CFuzzedFirmwareBurn burn;
    burn.Run(reader, bootLoaderId, hasFpga, Files().File("input.kff"), bytes.size(), firstLineEnd);
    return 0;
}

// Writes the seed corpus of fuzz_server_firmware_files into <folder> from
// the fixtures of the firmware tests (tests/server/firmware/KffWriter.h):
// a reader byte, the drive's boot-loader id, the FPGA flag, then the file.
// Run by hand after the file grammar changes, from the source root:
//   c++ -std=c++20 -I. fuzz/server/firmware/FirmwareSeeds.cpp tests/server/firmware/KffWriter.cpp \
//       -o /tmp/firmware-seeds && /tmp/firmware-seeds fuzz/corpus/fuzz_server_firmware_files

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/server/firmware/KffWriter.h"

namespace {

KffSegment Segment(const std::string& type, const std::string& version, const std::string& bootLoaders)
{
    KffSegment segment;
    segment.imageType = type;
    segment.imageVersion = version;
    segment.bootLoaders = bootLoaders;
    segment.image = std::string(72, '\x5A');
    return segment;
}

void Put(const std::filesystem::path& folder, const std::string& name, char reader, const std::string& file)
{
    // Boot-loader id 1, FPGA boot loader present.
    CKffWriter::Write((folder / name).string(), std::string{reader, '\x01', '\x01'} + file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    const KffSegment bootLoader = Segment("BOOTLOADER", "BL 2.0", "BL 1.0");
    const KffSegment main = Segment("MAIN", "MAIN 7.3.2", "BL 2.0");
    const KffSegment driver = Segment("DRIVER", "DRIVER 7.3.2", "BL 2.0");
    const KffSegment downgrade = Segment("DOWNGRADE", "BL 1.5", "BL 1.0");
    KffSegment identified = Segment("BOOTLOADER", "BL 2.0", "BL 1.5");
    identified.identifierLines = {"IDENTIFIER 1 = 0001", "IDENTIFIER 2 = FFFF80010028"};

    CKffWriter complete;
    complete.segments = {bootLoader, main, driver};
    Put(folder, "release-complete", 0, complete.Release());
    CKffWriter withDowngrade;
    withDowngrade.segments = {downgrade, identified, main, driver, Segment("APPLICATION", "APP 1", "BL 2.0")};
    Put(folder, "release-downgrade", 0, withDowngrade.Release());
    CKffWriter empty;
    Put(folder, "release-empty", 0, empty.Release());

    Put(folder, "single-fpga", 1, CKffWriter::Segment(Segment("FPGA", "FPGA 2", "BL 1.0")));
    Put(folder, "requirements-coproc", 2,
        CKffWriter::HardwareRequirements("HARDWARE REQUIREMENTS V2", std::string(91, '.'), "FILE TYPE = COPROC",
                                         std::string(136, '\x33')));
    return 0;
}

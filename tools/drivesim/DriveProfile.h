#pragma once
// The identity a simulated drive reports when a host connects: its
// operational mode, amplifier enable word(s), control board, firmware texts
// and numbers, and power board, laid out as the drive's firmware of one
// feature level lays out those blocks; and the electronic gearing ratio,
// whose values the end-to-end tests change and check. Apply writes the
// images into a simulator; every other block image stays as it was.
//
// The layouts are the drive's own (serial index, field order and field
// sizes by feature level); nothing here comes from the server.

#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

class DriveSimulator;

struct DriveProfile {
    // Serial indexes of the identity blocks.
    static constexpr std::uint16_t kAmplifierEnableIndex = 0x01;
    static constexpr std::uint16_t kOperationalModeIndex = 0x81;
    static constexpr std::uint16_t kControlBoardIndex = 0x8C;
    static constexpr std::uint16_t kFirmwareIndex = 0x8D;
    static constexpr std::uint16_t kPowerBoardIndex = 0xD8;
    static constexpr std::uint16_t kNextGearRatioIndex = 0x41;
    // The functionality table: the firmware's capabilities.
    static constexpr std::uint16_t kFunctionalityIndex = 0x8E;
    // The firmware level from which the drive has the gearing ratio, and
    // from which its output count is signed.
    static constexpr std::uint32_t kNextGearRatioLevel = 26;
    static constexpr std::uint32_t kSignedOutputCountLevel = 49;

    // Firmware feature level, 1 to 54: it decides every layout below.
    std::uint32_t featureLevel = 54;
    // The level of the firmware's family, which the firmware text names
    // along with its version: the catalogued blocks that follow the family
    // (CatalogBlock::byFamilyLevel) take their layouts by it. A test that
    // changes firmwareText to another family sets it to match; 17 is the
    // family of the default text from version 2.6 on, whose firmware has
    // none of those blocks.
    std::uint32_t familyLevel = 17;
    // Whether the drive's CiA 402 power state machine (its CANopen node)
    // powers up on one "enable operation" controlword from "switch on
    // disabled", running the transitions between itself. The CANopen
    // firmware of family levels 11 to 13 needs it: there the server has no
    // statusword to read and enables with that one controlword.
    bool cia402EnablesAtOnce = false;

    std::uint16_t operationalMode = 2;
    std::uint16_t controlWord = 0x0001;   // the amplifier is inhibited
    std::uint16_t secondControlWord = 0;  // from level 48
    std::uint16_t virtualOutputs = 0;     // from level 6

    // Control board.
    std::string controlBoardName = "QD300X-01";
    std::string controlBoardVersion = "B";
    std::string serialNumber = "48213-00771";
    std::uint16_t digitalInputs = 8;
    std::uint16_t digitalOutputs = 4;
    // Four analog inputs: the configuration block starts with the motor
    // temperature fed from input 3, which a drive with fewer would not name.
    std::uint16_t analogInputs = 4;
    std::uint16_t analogOutputs = 1;
    std::uint32_t fileStorageAreaSize = 64;          // from level 36
    std::uint32_t motionEngineStorageAreaSize = 32;  // from level 47
    std::string productName = "QVX Servo 300";       // from level 2

    // Firmware texts and numbers (the numbers from level 10).
    std::string firmwareText = "QVX300 2304.0 0";
    std::string bootLoaderText = "BootLoader 3.2.1";
    std::string fpgaText = "Config 5.1.0";
    std::uint16_t releaseNumber = 2304;   // numeric version, second number
    std::uint16_t versionWord = 2304;     // numeric version, first number
    std::uint16_t variantWord = 0;        // numeric version, third number
    std::uint16_t configurationWord = 0;  // numeric version, fourth number
    // From level 53: the motion engine's word 15 (high byte non-zero: the
    // firmware runs sequences) and word 18 (words of a sequence area; 0
    // leaves the program's own default).
    std::uint16_t motionEngineWord15 = 0x0100;
    std::uint16_t motionEngineWord18 = 0;

    // Power board.
    std::string powerBoardName = "PBG48A-2";
    std::uint16_t busUnderVoltage = 180;
    std::uint16_t busOverVoltage = 900;
    std::uint16_t ratedPeakCurrent = 200;
    std::uint16_t ratedContinuousCurrent = 100;
    // The longest time the board holds its peak current, and the longest
    // fold-back from peak to continuous current (milliseconds).
    static constexpr std::uint16_t kMaximumPeakCurrentTime = 2000;
    static constexpr std::uint16_t kMaximumPeakToContinuousTime = 500;
    std::uint16_t maximumSwitchingFrequency = 20;
    std::uint32_t outputSwitchingFrequency = 0x00140000;  // 20.0 in 16.16 fixed point

    // Electronic gearing ratio: input counts to output counts (16 bits
    // each on the wire; the output count signed from level 49).
    std::uint16_t gearInputCount = 1;
    std::int32_t gearOutputCount = 1;

    // The capabilities the firmware reports in its functionality table, as
    // its two functionality words: velocity loop (bit 0), position loop (2),
    // command profiler (4), S-curve (6), PVT (10), capture (14); motion
    // engine (second word, bit 0) and thermistor (8). Below level 52 the
    // drive reports them as the Supported flags of the functions its level
    // knows. A firmware without them sets these to 0.
    std::uint16_t functionalityWord1 = 0x4455;
    std::uint16_t functionalityWord2 = 0x0101;

    // The images of the five identity blocks, by serial index.
    std::vector<std::uint8_t> AmplifierEnableImage() const;
    std::vector<std::uint8_t> OperationalModeImage() const;
    std::vector<std::uint8_t> ControlBoardImage() const;
    std::vector<std::uint8_t> FirmwareImage() const;
    std::vector<std::uint8_t> PowerBoardImage() const;
    // Empty below the level that has the block.
    std::vector<std::uint8_t> NextGearRatioImage() const;
    // The functionality table of the level (empty below level 12).
    std::vector<std::uint8_t> FunctionalityImage() const;

    // Makes the simulator's catalogued blocks those of `featureLevel` and
    // `familyLevel` (DriveSimulator::ApplyCatalog), then writes the images
    // above.
    void Apply(DriveSimulator& drive) const;
};

}  // namespace drivesim

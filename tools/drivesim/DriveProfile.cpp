#include "tools/drivesim/DriveProfile.h"

#include "tools/drivesim/ActiveModeFollower.h"
#include "tools/drivesim/CanObjectTable.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace drive_profile {

constexpr std::size_t kTextBytes = 32;

// While set, every image built on this thread adds its field widths here,
// in field order (ProfileFieldWidths).
thread_local std::vector<std::uint8_t>* fieldWidthSink = nullptr;

class ImageWriter {
public:
    void U16(std::uint16_t v)
    {
        Put(v, 2);
        Field(2);
    }
    void U32(std::uint32_t v)
    {
        Put(v, 4);
        Field(4);
    }
    // A text field: the text, cut to the field, NUL-padded.
    void Text(const std::string& text)
    {
        for (std::size_t i = 0; i < kTextBytes; ++i)
            bytes_.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
        Field(kTextBytes);
    }
    // `count` zero fields of `width` bytes each.
    void Zeros(std::size_t count, std::size_t width)
    {
        for (std::size_t i = 0; i < count; ++i) {
            bytes_.insert(bytes_.end(), width, 0);
            Field(width);
        }
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Put(std::uint32_t v, std::size_t bytes)
    {
        for (std::size_t i = 0; i < bytes; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static void Field(std::size_t width)
    {
        if (fieldWidthSink != nullptr)
            fieldWidthSink->push_back(static_cast<std::uint8_t>(width));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace drive_profile
}  // namespace

std::vector<std::uint8_t> DriveProfile::AmplifierEnableImage() const
{
    drive_profile::ImageWriter w;
    w.U16(controlWord);
    if (featureLevel >= 48)
        w.U16(secondControlWord);
    if (featureLevel >= 6)
        w.U16(virtualOutputs);
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::OperationalModeImage() const
{
    drive_profile::ImageWriter w;
    w.U16(operationalMode);
    w.U32(0);  // the mode command word, written only
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::ControlBoardImage() const
{
    drive_profile::ImageWriter w;
    w.U16(0x0300);  // hardware id
    w.Text(controlBoardName);
    w.Text(controlBoardVersion);
    w.Text(serialNumber);
    w.Text("03/14/24");
    w.Text("10:20:30");
    w.U16(digitalInputs);
    w.U16(digitalOutputs);
    w.U16(analogInputs);
    w.U16(analogOutputs);
    if (featureLevel < 2)
        return w.Take();
    w.Zeros(3, 2);  // words 0A to 0C
    w.Zeros(2, 8);  // values 0D and 0E
    w.Text(productName);
    w.Text("1");
    w.Text(serialNumber);
    w.Text("03/14/24");
    w.Text("10:20:30");
    if (featureLevel < 3)
        return w.Take();
    if (featureLevel < 36) {
        w.Text("");  // text 14
    } else if (featureLevel < 47) {
        w.U32(fileStorageAreaSize);
        w.Zeros(7, 4);  // words 16 to 1C
    } else {
        w.U32(fileStorageAreaSize);
        w.U32(motionEngineStorageAreaSize);
        w.U32(0xFFFFFFFF);  // no gain scheduling table area
        w.U32(0xFFFFFFFF);  // no camming table area
        w.Zeros(2, 4);      // words 16 and 17
        w.U32(0);           // feature keys
        w.U32(0);
    }
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::FirmwareImage() const
{
    drive_profile::ImageWriter w;
    w.Text(firmwareText);
    w.Text(bootLoaderText);
    w.Text(fpgaText);
    if (featureLevel < 3)
        return w.Take();
    if (featureLevel < 10) {
        w.Text("");
        w.Text("");
        return w.Take();
    }
    // Words 05 to 12 in code order; 09 the release number, 0A the version
    // word, 0B the variant word, 0C the configuration word.
    for (std::uint16_t code = 0x05; code <= 0x12; ++code) {
        switch (code) {
        case 0x09:
            w.U16(releaseNumber);
            break;
        case 0x0A:
            w.U16(versionWord);
            break;
        case 0x0B:
            w.U16(variantWord);
            break;
        case 0x0C:
            w.U16(configurationWord);
            break;
        default:
            w.U16(0);
            break;
        }
    }
    if (featureLevel < 35)
        return w.Take();
    if (featureLevel < 53) {
        w.U32(0);  // word 13
    } else {
        w.U16(motionEngineWord15);  // word 15 with its two bytes
        w.U16(motionEngineWord18);
    }
    w.Text("");  // the co-processor's firmware text
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::PowerBoardImage() const
{
    drive_profile::ImageWriter w;
    w.U16(1);  // data structure id
    w.Text(powerBoardName);
    w.Text("A");
    w.Text("PB-0001");
    w.Text("02/02/24");
    w.Text("08:00:00");
    w.U16(325);  // rated bus voltage
    w.U16(busUnderVoltage);
    w.U16(busOverVoltage);
    w.U32(0x00010000);  // bus voltage measurement gain
    w.U32(0);           // and offset
    w.U16(ratedPeakCurrent);
    w.U16(ratedContinuousCurrent);
    w.U16(kMaximumPeakCurrentTime);
    w.U16(kMaximumPeakToContinuousTime);
    w.U16(220);  // over-current level
    w.U32(0x00010000);
    w.U32(0x00010000);
    w.U32(0x00010000);
    w.U16(0);  // current sense type
    w.U16(maximumSwitchingFrequency);
    w.Zeros(4, 2);  // dead times and low current ranges
    w.U16(0);       // internal shunt regulator maximum frequency
    w.U16(0);       // shunt regulator rated power
    w.Zeros(5, 2);  // temperature sensor values
    w.U16(0);       // internal shunt resistance
    w.U16(0);       // internal shunt maximum continuous current
    w.U16(0);       // shunt configuration
    w.U32(outputSwitchingFrequency);
    if (featureLevel >= 38)
        w.Zeros(7, 2);
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::NextGearRatioImage() const
{
    drive_profile::ImageWriter w;
    if (featureLevel < kNextGearRatioLevel)
        return w.Take();
    w.U16(gearInputCount);
    // Two's complement from level 49; below it the count is unsigned and a
    // negative value keeps its low 16 bits.
    w.U16(static_cast<std::uint16_t>(gearOutputCount & 0xFFFF));
    return w.Take();
}

std::vector<std::uint8_t> DriveProfile::FunctionalityImage() const
{
    drive_profile::ImageWriter w;
    if (featureLevel < 12)
        return w.Take();
    if (featureLevel >= 52) {
        // The word table: the two functionality words, then three words for
        // each of the 28 hardware groups.
        w.U16(functionalityWord1);
        w.U16(functionalityWord2);
        w.Zeros(84, 2);
        return w.Take();
    }
    // The flag table: the structure identifier, then five flags for each
    // function the level knows, Supported first.
    const std::size_t functions = featureLevel >= 49   ? 21
                                  : featureLevel >= 34 ? 20
                                  : featureLevel >= 25 ? 19
                                  : featureLevel >= 18 ? 17
                                  : featureLevel >= 14 ? 10
                                                       : 9;
    // The function (in the table's order) that each capability bit stands for.
    struct Capability {
        bool second;
        int bit;
        std::size_t function;
    };
    static constexpr Capability kCapabilities[] = {{false, 0, 10},  {false, 2, 11},  {false, 4, 13}, {false, 6, 14},
                                                   {false, 10, 15}, {false, 14, 12}, {true, 0, 20},  {true, 8, 19}};
    std::vector<std::uint16_t> flags(1 + 5 * functions, 0);
    for (const Capability& c : kCapabilities) {
        const std::uint16_t word = c.second ? functionalityWord2 : functionalityWord1;
        if (c.function < functions && (word >> c.bit & 1) != 0)
            flags[1 + 5 * c.function] = 1;
    }
    for (const std::uint16_t flag : flags)
        w.U16(flag);
    return w.Take();
}

std::vector<std::uint8_t> ProfileFieldWidths(const DriveProfile& profile, std::uint16_t serialIndex)
{
    std::vector<std::uint8_t> widths;
    drive_profile::fieldWidthSink = &widths;
    switch (serialIndex) {
    case DriveProfile::kAmplifierEnableIndex:
        profile.AmplifierEnableImage();
        break;
    case DriveProfile::kOperationalModeIndex:
        profile.OperationalModeImage();
        break;
    case DriveProfile::kControlBoardIndex:
        profile.ControlBoardImage();
        break;
    case DriveProfile::kFirmwareIndex:
        profile.FirmwareImage();
        break;
    case DriveProfile::kPowerBoardIndex:
        profile.PowerBoardImage();
        break;
    case DriveProfile::kNextGearRatioIndex:
        profile.NextGearRatioImage();
        break;
    case DriveProfile::kFunctionalityIndex:
        profile.FunctionalityImage();
        break;
    default:
        break;
    }
    drive_profile::fieldWidthSink = nullptr;
    return widths;
}

void DriveProfile::Apply(DriveSimulator& drive) const
{
    drive.ApplyCatalog(featureLevel, familyLevel);
    FollowActiveModeSelection(drive);
    drive.SetBlockImage(kAmplifierEnableIndex, AmplifierEnableImage());
    drive.SetBlockImage(kOperationalModeIndex, OperationalModeImage());
    drive.SetBlockImage(kControlBoardIndex, ControlBoardImage());
    drive.SetBlockImage(kFirmwareIndex, FirmwareImage());
    drive.SetBlockImage(kPowerBoardIndex, PowerBoardImage());
    if (featureLevel >= kNextGearRatioLevel)
        drive.SetBlockImage(kNextGearRatioIndex, NextGearRatioImage());
    if (featureLevel >= 12)
        drive.SetBlockImage(kFunctionalityIndex, FunctionalityImage());
}

}  // namespace drivesim

#include "server/projectfiles/KdfProjectWriter.h"

#include <numeric>

#include "server/blocks/ControlBoardFirmwareValues.h"
#include "server/blocks/ControlBoardValues.h"
#include "server/blocks/PowerBoardValues.h"
#include "server/params/TextUtilities.h"
#include "server/projectfiles/KdfProjectLayout.h"
#include "server/projectfiles/KdfProjectReader.h"
#include "server/projectfiles/PowerBoardHeader.h"
#include "server/projectfiles/ProjectRules.h"

namespace {
namespace kdf_project_writer {

// Firmware release numbers above this keep the record's trailing byte in
// "Ctn_Data"; older ones expect a check byte there.
constexpr uint32_t kLastReleaseWithCheckByte = 0x500;

std::string Unsigned(uint32_t value)
{
    return std::to_string(value);
}

// A version text up to the byte that ends it.
std::string VersionText(std::string text)
{
    TruncateAtNul(text);
    return text;
}

}  // namespace kdf_project_writer
}  // namespace

std::string TakeProjectVersion(IKdfProjectStore& store, int32_t checkForUpdate)
{
    auto* firmware = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock);
    const std::string keptMain = firmware != nullptr ? firmware->GetFirmwareVersion() : std::string();
    std::string current = store.GetCurrentVersionText();
    if (current.empty())
        current = store.GetNewestVersionText();
    std::string project = store.GetProjectVersionText();
    if (project.empty())
        project = current;
    else
        MakeUpper(project);
    store.SetProjectVersionText(project);
    if (checkForUpdate != 0) {
        store.MigrateProjectData(project, current);
        project = current;
        store.SetProjectVersionText(project);
        if (firmware != nullptr)
            firmware->SetFirmwareVersion(keptMain);
    }
    return project;
}

bool WriteKdfProject(IKdfProjectStore& store, CProjectIniFile& file)
{
    CControlBoardFirmwareValues firmwareFallback;
    CPowerBoardValues powerFallback;
    CControlBoardValues controlFallback;
    auto* firmwareBlock = KdfBlockOf<CControlBoardFirmwareValues>(store, IKdfProjectStore::kFirmwareValuesBlock);
    auto* powerBlock = KdfBlockOf<CPowerBoardValues>(store, IKdfProjectStore::kPowerBoardBlock);
    auto* controlBlock = KdfBlockOf<CControlBoardValues>(store, IKdfProjectStore::kControlBoardBlock);
    CControlBoardFirmwareValues& firmware = firmwareBlock != nullptr ? *firmwareBlock : firmwareFallback;
    CPowerBoardValues& power = powerBlock != nullptr ? *powerBlock : powerFallback;
    CControlBoardValues& control = controlBlock != nullptr ? *controlBlock : controlFallback;
    const std::string project = store.GetProjectVersionText();

    bool stored = true;
    const auto set = [&](const char* section, const char* key, const std::string& value) {
        stored = file.SetValue(section, key, value) && stored;
    };
    const auto* section = kdf::kHeaderSection;
    set(section, kdf::kConfigVersionKey, project);
    const KdfProjectHeader ratings = PowerBoardRatings(power);
    for (const kdf::RatingKey& rating : kdf::kRatingKeys)
        set(section, rating.key, kdf_project_writer::Unsigned(ratings.*rating.field));
    set(section, kdf::kShuntConfigurationKey, kdf_project_writer::Unsigned(power.shuntConfiguration));
    set(section, kdf::kControlBoardKey, control.GetName());
    set(section, kdf::kPowerBoardKey, power.GetName());

    AutoCommutationBytes record = store.GetAutoCommutation();
    if (firmware.releaseNumber <= kdf_project_writer::kLastReleaseWithCheckByte)
        record.back() = static_cast<uint8_t>(std::accumulate(record.begin(), record.end() - 1, 0u));
    stored = file.SetByteArray(kdf::kAdditionalDataSection, kdf::kCtnDataKey,
                               std::vector<uint8_t>(record.begin(), record.end())) &&
             stored;

    section = kdf::kFirmwareSection;
    set(section, "Bootloader", kdf_project_writer::VersionText(firmware.GetBootLoaderVersion()));
    set(section, "FPGA", kdf_project_writer::VersionText(firmware.GetFpgaVersion()));
    set(section, "Main", kdf_project_writer::VersionText(firmware.GetFirmwareVersion()));
    set(section, "MicroBlaze", firmware.GetMicroBlazeVersion());
    set(section, "Motion Engine Version", kdf_project_writer::Unsigned(firmware.motionEngineVersion));
    set(section, "Motion Engine Program Page Size", kdf_project_writer::Unsigned(firmware.motionEngineProgramPageSize));
    return stored;
}

bool WriteKdfBlockSections(IKdfProjectStore& store, CProjectIniFile& file, std::string& messages)
{
    const std::string project = store.GetProjectVersionText();
    if (project.empty() || store.ApplyFirmwareVersion(project, true) < 0) {
        messages +=
            "The project version \"" + project + "\" names no known firmware: the project would not open again.\n";
        return false;
    }
    const UnitScalingTable units = store.UnitScaling();
    bool stored = true;
    for (uint32_t index = 0; index < store.BlockSlotCount(); ++index) {
        CParameterData* block = store.BlockAt(index);
        if (block != nullptr && kdf::CarriesSection(*block, index, units))
            stored = block->FormatTextEntries(file, units) && stored;
    }
    if (!stored)
        messages += "The values of some parameter blocks could not be written whole.\n";
    return stored;
}

ProjectResult SaveKdfProject(IKdfProjectStore& store, CProjectIniFile& file, int32_t checkForUpdate)
{
    file.SaveWithBanners();
    // The corrections and the project's version change the store, and the
    // copy the file is written from is taken with them in one hold of the
    // store's lock: a reply unpacked in between (a power board whose ratings
    // rescale the currents, say) would reach the file uncorrected, and the
    // file would not open again. The layouts switch in the copy only, so the
    // communication thread never sees them change.
    const std::unique_ptr<IKdfProjectStore> copy = store.CloneAfter([checkForUpdate](IKdfProjectStore& image) {
        CorrectProjectValues(image);
        TakeProjectVersion(image, checkForUpdate);
    });
    // A numeric version selects its layouts by the version words, as a
    // drive would answer them: the copy holds those of the text, as the
    // reader will.
    ParseConfigVersionNumbers(*copy, copy->GetProjectVersionText());
    ProjectResult result{true, {}};
    if (!WriteKdfProject(*copy, file)) {
        result.ok = false;
        result.messages += "The project header could not be written whole.\n";
    }
    if (!WriteKdfBlockSections(*copy, file, result.messages))
        result.ok = false;
    return result;
}

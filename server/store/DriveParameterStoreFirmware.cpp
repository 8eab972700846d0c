// Firmware identification: the choice of every block's layout from the
// drive's firmware text, the version texts, the identification text, and
// the factory values of the stored sets.

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "server/params/TextUtilities.h"
#include "server/store/DriveParameterStore.h"

namespace {
namespace drive_parameter_store_firmware {

using namespace std::chrono_literals;

// The reads that give the drive's numeric version, in the order they are
// queued.
constexpr uint32_t kNumericVersionReads[] = {0x2C000C, 0x2C0009, 0x2C000B, 0x2C000A};
constexpr uint32_t kVariantId = 0x2C000B;
// The wait ends once the four replies are in; the limit bounds a silent
// drive. Formatted before they are in, the text would name a release the
// drive does not run and the session would keep the newest layouts.
constexpr auto kNumericVersionWait = 2000ms;

// A link type fixed for one layout pass, so that applying the layouts under
// the store lock never asks the link.
class FixedLinkType : public ILinkTypeSource {
public:
    explicit FixedLinkType(PELLIX_COMMUNICATION_INTERFACES type) : type_(type) {}
    PELLIX_COMMUNICATION_INTERFACES GetLinkInterfaceType() const override { return type_; }

private:
    PELLIX_COMMUNICATION_INTERFACES type_;
};

// The text up to its second "."; the whole text with one "."; empty with none.
std::string ShortVersion(const std::string& text)
{
    const std::size_t first = text.find('.');
    if (first == std::string::npos)
        return {};
    const std::size_t second = text.find('.', first + 1);
    return second == std::string::npos ? text : text.substr(0, second);
}

// The feature table, built once: its rows never change.
const FirmwareFeatureTable& FeatureTable()
{
    static const FirmwareFeatureTable table = [] {
        FirmwareFeatureTable built;
        BuildFirmwareFeatureTable(built);
        return built;
    }();
    return table;
}

}  // namespace drive_parameter_store_firmware
}  // namespace

void CDriveParameterStore::ApplyLayouts(const FirmwareFeatureTable& table, const std::string& text, bool forceSerial,
                                        PELLIX_COMMUNICATION_INTERFACES linkType)
{
    const drive_parameter_store_firmware::FixedLinkType type(linkType);
    // The text is parsed once for each level mode, not once for every block:
    // a block takes the largest of its registered levels within its mode's
    // feature level.
    std::vector<std::pair<uint32_t, std::optional<uint32_t>>> limits;
    for (CParameterData* block : blockTable) {
        if (block == nullptr)
            continue;
        const uint32_t mode = block->UsesFamilyLevels();
        auto known = std::find_if(limits.begin(), limits.end(), [&](const auto& l) { return l.first == mode; });
        if (known == limits.end())
            known = limits.insert(limits.end(), {mode, GetFirmwareLevelLimit(table, static_cast<int32_t>(mode), text)});
        uint32_t level = 0;
        if (known->second) {
            const auto& layouts = block->Layouts();
            const auto above = layouts.upper_bound(*known->second);
            level = above == layouts.begin() ? 0 : std::prev(above)->first;
        }
        if (level != 0)
            block->ApplySectionLayout(level, forceSerial, &type);
        else
            block->ClearLayout();
    }
}

void CDriveParameterStore::TakeVersionText(const std::string& text)
{
    driveModeFlags.store((driveModeFlags.load() & ~3u) | 4u);
    driveVersionText = text;
    const ParameterEntry resolution = GetRequestDescriptor(1, CEncoderData::kResolutionFloatId);
    unitScaling.SetFloatResolutionFlag(resolution.address != 0 && resolution.subIndex != 0 ? 1 : 0);
}

std::string CDriveParameterStore::NumericVersionText()
{
    std::lock_guard guard(storeLock);
    std::string text;
    FormatText(text, "%u %u %u %u", PeekValue(0x2C000A), PeekValue(0x2C0009), PeekValue(0x2C000B), PeekValue(0x2C000C));
    return text;
}

int32_t CDriveParameterStore::ApplyFirmwareVersion(std::string text, bool forceSerial)
{
    // A 0xFF byte ends a text the drive sends; it becomes NUL in place.
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0xFF)
            c = '\0';
    std::string version = drive_parameter_store_firmware::ShortVersion(text);
    MakeUpper(text);
    MakeUpper(version);

    const FirmwareFeatureTable& table = drive_parameter_store_firmware::FeatureTable();
    // The link is asked for its type before the store lock is taken.
    const PELLIX_COMMUNICATION_INTERFACES linkType = LinkInterfaceType();
    if (IsKnownFirmwareVersion(table, version)) {
        std::lock_guard guard(storeLock);
        ApplyLayouts(table, text, forceSerial, linkType);
        TakeVersionText(text);
        return 1;
    }

    // The identification's layouts first, so that the reads of the drive's
    // version words resolve.
    {
        std::lock_guard guard(storeLock);
        ApplyLayouts(table, GetDriveIdentification(), forceSerial, linkType);
    }
    // Ask the drive for its numeric version. The store lock is not held
    // here: the link queues under its own locks, and the replies are
    // unpacked into the store while this thread waits.
    if (IStoreLink* link = link_.load()) {
        for (uint32_t id : drive_parameter_store_firmware::kNumericVersionReads)
            link->QueueParameterRead(id);
        link->WaitForReplies(drive_parameter_store_firmware::kNumericVersionWait);
    }
    // The words, the layouts they select and the version text in one step:
    // a reply that arrives meanwhile cannot come between them.
    std::lock_guard guard(storeLock);
    text = NumericVersionText();
    if (!IsKnownFirmwareVersion(table, text))
        return -1;
    ApplyLayouts(table, text, forceSerial, linkType);
    TakeVersionText(text);
    return 1;
}

void CDriveParameterStore::ApplyRecognisedVersion(const std::string& text, PELLIX_COMMUNICATION_INTERFACES linkType)
{
    const FirmwareFeatureTable& table = drive_parameter_store_firmware::FeatureTable();
    std::lock_guard guard(storeLock);
    ApplyLayouts(table, text, false, linkType);
    TakeVersionText(text);
}

void CDriveParameterStore::InitLatestVersionTexts()
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    const int32_t newest = table.empty() ? 0 : table.rbegin()->first.versionNumber;
    std::lock_guard guard(storeLock);
    FormatText(latestVersionText, "%i %i 0 0", newest, newest);
    FormatText(latestVariantVersionText, "%i %i 1 0", newest, newest);
}

std::string CDriveParameterStore::GetDriveIdentification()
{
    std::lock_guard guard(storeLock);
    const std::string name = controlBoardValues.GetName();
    const ParameterEntry variant = GetRequestDescriptor(1, drive_parameter_store_firmware::kVariantId);
    if (variant.address != 0 || variant.subIndex != 0)
        return PeekValue(drive_parameter_store_firmware::kVariantId) == 1 ? latestVariantVersionText
                                                                          : latestVersionText;
    const bool variantBoard = name.find("SS") != std::string::npos || name.find("TKSL") != std::string::npos;
    return variantBoard ? latestVariantVersionText : latestVersionText;
}

std::string CDriveParameterStore::GetDriveVersionText() const
{
    std::lock_guard guard(storeLock);
    return driveVersionText;
}

std::string CDriveParameterStore::GetProjectVersionText() const
{
    std::lock_guard guard(storeLock);
    return projectVersionText.empty() ? driveVersionText : projectVersionText;
}

void CDriveParameterStore::SetProjectVersionText(std::string text)
{
    std::lock_guard guard(storeLock);
    projectVersionText = std::move(text);
}

std::string CDriveParameterStore::GetLatestVersionText() const
{
    std::lock_guard guard(storeLock);
    return latestVersionText;
}

std::string CDriveParameterStore::GetLatestVariantVersionText() const
{
    std::lock_guard guard(storeLock);
    return latestVariantVersionText;
}

void CDriveParameterStore::LoadEpromParametersDefaults()
{
    std::lock_guard guard(storeLock);
    for (CParameterData* block : blockTable)
        if (block != nullptr && block->HasDefaults())
            block->SetDefaults(0, 0, 0);
    projectConfigurationWord = PeekValue(0x2C000C);
}

bool IsBootloaderFirmware(const std::string&)
{
    return true;
}

// Firmware identification: the choice of every block's layout from the
// drive's firmware text, the version texts, the identification text, and
// the factory values of the stored sets.

#include <map>
#include <utility>
#include <vector>

#include "server/params/TextUtilities.h"
#include "server/store/DriveParameterStore.h"

namespace {

using namespace std::chrono_literals;

// The reads that give the drive's numeric version, in the order they are
// queued.
constexpr uint32_t kNumericVersionReads[] = {0x2C000C, 0x2C0009, 0x2C000B, 0x2C000A};
constexpr uint32_t kVariantId = 0x2C000B;
constexpr auto kNumericVersionWait = 250ms;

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

}  // namespace

void CDriveParameterStore::ApplyLayouts(const FirmwareFeatureTable& table, const std::string& text, bool forceSerial,
                                        PELLIX_COMMUNICATION_INTERFACES linkType)
{
    const FixedLinkType type(linkType);
    // The level depends only on the block's registered levels and mode; the
    // text is parsed once for each distinct pair, not once for every block.
    std::map<std::pair<uint32_t, std::vector<uint32_t>>, uint32_t> chosen;
    for (CParameterData* block : blockTable) {
        if (block == nullptr)
            continue;
        std::vector<uint32_t> levels;
        const uint32_t mode = block->ListSectionTables(levels);
        auto [known, added] = chosen.try_emplace({mode, std::move(levels)}, 0);
        if (added)
            known->second =
                GetFirmwareFeatureLevel(table, known->first.second, static_cast<int32_t>(mode), text);
        const uint32_t level = known->second;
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
    FormatText(text, "%u %u %u %u", PeekValue(0x2C000A), PeekValue(0x2C0009), PeekValue(0x2C000B),
               PeekValue(0x2C000C));
    return text;
}

int32_t CDriveParameterStore::ApplyFirmwareVersion(std::string text, bool forceSerial)
{
    // A 0xFF byte ends a text the drive sends; it becomes NUL in place.
    for (char& c : text)
        if (static_cast<unsigned char>(c) == 0xFF)
            c = '\0';
    std::string version = ShortVersion(text);
    MakeUpper(text);
    MakeUpper(version);

    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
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
        for (uint32_t id : kNumericVersionReads)
            link->QueueParameterRead(id);
        link->WaitForReplies(kNumericVersionWait);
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
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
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
    const ParameterEntry variant = GetRequestDescriptor(1, kVariantId);
    if (variant.address != 0 || variant.subIndex != 0)
        return PeekValue(kVariantId) == 1 ? latestVariantVersionText : latestVersionText;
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

/*
 * Builds the identity and default PDO mappings of one firmware, encodes the mappings into a block
 * image and decodes them again from a drive. The constructor fills the identity first, since the
 * receive mapping depends on its feature level. PdoMappingImage and MappingOf use the same layout
 * lookup at the identity's family level, so what Apply writes can be read back with the same
 * profile. A layout may carry a count ahead of each mapping or not, and both writing and reading
 * branch on that.
 */
#include "tools/drivesim/EtherCatProfile.h"

#include <algorithm>
#include <string>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanObjectTable.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace ether_cat_profile {

// The layout of the PDO mapping block at a family level; none when the
// family has no such block or not the layout of the first PDOs (sixteen
// words each way, each with or without a count ahead of it).
std::optional<CatalogLayout> FirstPdosLayout(std::uint32_t familyLevel)
{
    const std::optional<CatalogBlock> block = FindCatalogBlock(EtherCatProfile::kPdoMappingIndex);
    const CatalogLayout* layout = block ? block->LayoutAt(familyLevel) : nullptr;
    if (layout == nullptr)
        return std::nullopt;
    const std::size_t fields = layout->fieldBytes.size();
    if (fields != 2 * EtherCatProfile::kMappingWords && fields != 2 * (EtherCatProfile::kMappingWords + 1))
        return std::nullopt;
    return *layout;
}

// 34 fields mean counts, 32 mean none. The test relies on FirstPdosLayout having refused other
// sizes.
bool HasCounts(const CatalogLayout& layout)
{
    return layout.fieldBytes.size() == 2 * (EtherCatProfile::kMappingWords + 1);
}

// The sub-index of the first field of a PDO's part (its count, if any).
std::uint8_t FirstSubIndexOf(const CatalogLayout& layout, bool transmit)
{
    // With a first sub-index of 1, the transmit part starts at 18 when there are counts (1 + 17)
    // and at 17 when there are none (1 + 16).
    const std::size_t part = EtherCatProfile::kMappingWords + (HasCounts(layout) ? 1 : 0);
    return static_cast<std::uint8_t>(layout.firstSubIndex + (transmit ? part : 0));
}

// Stores the value lowest byte first over the field's width. A sub-index the layout lacks, or a
// field that would run past the image, leaves the image as it was.
void Put(std::vector<std::uint8_t>& image, const CatalogLayout& layout, std::uint8_t subIndex, std::uint32_t value)
{
    const std::optional<CatalogField> field = FieldAt(layout, subIndex);
    if (!field || field->offset + field->bytes > image.size())
        return;
    for (std::size_t i = 0; i < field->bytes; ++i)
        image[field->offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Mirrors Put. A missing field reads as 0, just like a stored 0, so callers can't tell the two
// apart.
std::uint32_t Get(const std::vector<std::uint8_t>& image, const CatalogLayout& layout, std::uint8_t subIndex)
{
    const std::optional<CatalogField> field = FieldAt(layout, subIndex);
    if (!field || field->offset + field->bytes > image.size())
        return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < field->bytes; ++i)
        value |= static_cast<std::uint32_t>(image[field->offset + i]) << (8 * i);
    return value;
}

}  // namespace ether_cat_profile
}  // namespace

EtherCatProfile::EtherCatProfile() : EtherCatProfile(2304, 54, 23) {}

EtherCatProfile::EtherCatProfile(std::uint16_t version, std::uint32_t featureLevel, std::uint32_t familyLevel)
{
    identity.firmwareText = "QVX300 " + std::to_string(version) + ".0 " + std::to_string(kVariant);
    identity.featureLevel = featureLevel;
    identity.familyLevel = familyLevel;
    identity.versionWord = version;
    identity.releaseNumber = version;
    identity.variantWord = kVariant;
    receiveMapping = {kControlWord, kTargetPosition, kTargetVelocity, kTargetCurrent};
    // UserBitsWord reads the feature level, so the identity must be filled in before this point.
    if (const std::uint32_t userBits = UserBitsWord())
        receiveMapping.push_back(userBits);
    transmitMapping = {kStatusWord, kActualPosition, kActualVelocity, kActualCurrent, kDigitalInputs};
}

std::uint32_t EtherCatProfile::UserBitsWord() const
{
    // The virtual outputs are the block's last field, from level 6.
    if (identity.featureLevel < 6)
        return 0;
    // The number of fields serves as the last field's sub-index, counting from 1: three fields
    // would give 0x20010310, which is object 0x2001, sub-index 3, 16 bits.
    const std::size_t fields = ProfileFieldWidths(identity, DriveProfile::kAmplifierEnableIndex).size();
    return 0x20010010u | static_cast<std::uint32_t>(fields & 0xFF) << 8;
}

std::vector<std::uint8_t> EtherCatProfile::PdoMappingImage() const
{
    const std::optional<CatalogLayout> layout = ether_cat_profile::FirstPdosLayout(identity.familyLevel);
    if (!layout)
        return {};
    std::vector<std::uint8_t> image = PowerUpImage(*layout);
    for (const bool transmit : {false, true}) {
        const std::vector<std::uint32_t>& mapping = transmit ? transmitMapping : receiveMapping;
        // Words past the sixteenth are dropped, which keeps a long receive mapping out of the
        // transmit part.
        const std::size_t count = std::min(mapping.size(), kMappingWords);
        std::uint8_t sub = ether_cat_profile::FirstSubIndexOf(*layout, transmit);
        if (ether_cat_profile::HasCounts(*layout))
            ether_cat_profile::Put(image, *layout, sub++, static_cast<std::uint32_t>(count));
        // Unused places are written as 0; in a layout without counts, that 0 is what ends the list
        // for MappingOf.
        for (std::size_t k = 0; k < kMappingWords; ++k)
            ether_cat_profile::Put(image, *layout, sub++, k < count ? mapping[k] : 0);
    }
    return image;
}

void EtherCatProfile::Apply(DriveSimulator& drive) const
{
    identity.Apply(drive);
    std::vector<std::uint8_t> image = PdoMappingImage();
    if (!image.empty())
        drive.SetBlockImage(kPdoMappingIndex, std::move(image));
}

std::vector<std::uint32_t> EtherCatProfile::MappingOf(const DriveSimulator& drive, bool transmit) const
{
    // The layout follows this profile's family level, not the drive's, so the drive's block must
    // be laid out for the same level.
    const std::optional<CatalogLayout> layout = ether_cat_profile::FirstPdosLayout(identity.familyLevel);
    const std::optional<std::vector<std::uint8_t>> image = drive.GetBlockImage(kPdoMappingIndex);
    if (!layout || !image)
        return {};
    std::uint8_t sub = ether_cat_profile::FirstSubIndexOf(*layout, transmit);
    std::size_t count = kMappingWords;
    // A receive count of 20 is cut to 16 and so can't reach into the transmit fields. The
    // increment steps over the count to the first mapping word.
    if (ether_cat_profile::HasCounts(*layout))
        count = std::min<std::size_t>(ether_cat_profile::Get(*image, *layout, sub++), kMappingWords);
    std::vector<std::uint32_t> words;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t word = ether_cat_profile::Get(*image, *layout, sub++);
        // With counts, a 0 inside the counted range is kept as an entry.
        if (word == 0 && !ether_cat_profile::HasCounts(*layout))
            break;
        words.push_back(word);
    }
    return words;
}

}  // namespace drivesim

/*
 * Looks up the drive's parameter blocks and builds their images from the layouts. The lookups walk
 * kAreas in order, pass over null entries and hand back copies of the table rows. From a block,
 * LayoutAt picks the layout of a level, and PowerUpImage turns that layout into bytes, placing
 * fields through FieldAt and sealing the checksum last. Nothing here keeps state between calls.
 */
#include "tools/drivesim/BlockCatalog.h"

#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace block_catalog {

using AreaTable = const std::vector<CatalogBlock>& (*)();

// One line per area of blocks.
constexpr AreaTable kAreas[] = {
    &InputAndCommandBlocks,
    &UserParameterBlocks,
    &LoopBlocks,
    &EventHandlingBlocks,
    &OutputAndAnalogInputBlocks,
    &CamAndAuxiliaryBlocks,
    &ConfigurationBlocks,
    &StoredSetBlocks,
    &FaultLogAndStatusBlocks,
    &CommutationBlocks,
    &ReadingsAndStatusBlocks,
    &PositionAndCaptureBlocks,
    &StorageBlocks,
    &PvtBlocks,
    &MotionEngineBlocks,
    &ScopeBlocks,
    &NetworkBlocks,
    nullptr,
};

}  // namespace block_catalog
}  // namespace

const CatalogLayout* CatalogBlock::LayoutAt(std::uint32_t level) const
{
    // Both ends of a level range count and the first match wins; null means that firmware of this
    // level does not have the block.
    for (const CatalogLayout& layout : layouts)
        if (level >= layout.fromLevel && level <= layout.toLevel)
            return &layout;
    return nullptr;
}

std::size_t ImageSize(const CatalogLayout& layout)
{
    std::size_t size = 0;
    for (std::uint8_t bytes : layout.fieldBytes)
        size += bytes;
    return size;
}

std::vector<std::uint8_t> PowerUpImage(const CatalogLayout& layout)
{
    std::vector<std::uint8_t> image(ImageSize(layout), 0);
    // Numbers go in low byte first: 0x1234 in a 2-byte field becomes 34 12. A value has only 4
    // bytes, so a wider field stays zero above them, and a sub-index the layout lacks is passed
    // over.
    for (const auto& [subIndex, value] : layout.powerUp)
        if (const std::optional<CatalogField> field = FieldAt(layout, subIndex))
            for (std::size_t i = 0; i < field->bytes && i < 4; ++i)
                image[field->offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    // Runs second, so bytes given here replace a number set for the same sub-index.
    for (const auto& [subIndex, bytes] : layout.powerUpBytes)
        if (const std::optional<CatalogField> field = FieldAt(layout, subIndex))
            for (std::size_t i = 0; i < field->bytes && i < bytes.size(); ++i)
                image[field->offset + i] = bytes[i];
    // The CRC covers the fields, so it must come after the last of them is written.
    SealChecksum(layout, image);
    return image;
}

void SealChecksum(const CatalogLayout& layout, std::vector<std::uint8_t>& image)
{
    // A stored set the drive checks holds its CRC word from the start.
    if (layout.checksummed && image.size() >= 2) {
        // In a 10-byte image the CRC is taken over bytes 0 to 7, its high byte goes to 8 and its
        // low byte to 9.
        const std::size_t body = image.size() - 2;
        const std::uint16_t word = SimCrc()(image.data(), body);
        image[body] = static_cast<std::uint8_t>(word >> 8);
        image[body + 1] = static_cast<std::uint8_t>(word & 0xFF);
    }
}

std::optional<CatalogField> FieldAt(const CatalogLayout& layout, std::uint8_t subIndex)
{
    if (subIndex == 0 || subIndex < layout.firstSubIndex)
        return std::nullopt;
    // With widths {2, 4, 2} and a first sub-index of 3, sub-index 4 is position 1: offset 2, 4
    // bytes wide.
    const std::size_t position = subIndex - layout.firstSubIndex;  // 0-based field
    if (position >= layout.fieldBytes.size())
        return std::nullopt;
    CatalogField field;
    for (std::size_t i = 0; i < position; ++i)
        field.offset += layout.fieldBytes[i];
    field.bytes = layout.fieldBytes[position];
    return field;
}

std::vector<CatalogBlock> BlockCatalog()
{
    std::vector<CatalogBlock> all;
    for (block_catalog::AreaTable area : block_catalog::kAreas) {
        if (area == nullptr)
            continue;
        const std::vector<CatalogBlock>& table = area();
        all.insert(all.end(), table.begin(), table.end());
    }
    return all;
}

std::optional<CatalogBlock> FindCatalogBlock(std::uint16_t serialIndex)
{
    for (block_catalog::AreaTable area : block_catalog::kAreas) {
        if (area == nullptr)
            continue;
        for (const CatalogBlock& block : area())
            if (block.serialIndex == serialIndex)
                return block;
    }
    return std::nullopt;
}

std::optional<CatalogBlock> FindCatalogObject(std::uint16_t object)
{
    // Object 0 marks a block without a CANopen object; searching for it would return the first
    // such block.
    if (object == 0)
        return std::nullopt;
    for (block_catalog::AreaTable area : block_catalog::kAreas) {
        if (area == nullptr)
            continue;
        for (const CatalogBlock& block : area())
            if (block.object == object)
                return block;
    }
    return std::nullopt;
}

}  // namespace drivesim

#pragma once
// The drive's own description of its parameter blocks beyond the identity
// blocks: for each block its serial index, its CANopen object, whether a
// host may write it, and per range of firmware feature levels the byte
// widths of its fields in sub-index order (sub-index 1 first).
//
// Each area of blocks keeps its table in a file of its own under catalog/
// and adds its function to CatalogAreas() in BlockCatalog.cpp. The tables
// are written from the drive's documentation of its firmware, never from the
// server's tables, so a test that compares the two compares independent
// readings.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace drivesim {

struct CatalogLayout {
    using PowerUpFields = std::vector<std::pair<std::uint8_t, std::uint32_t>>;

    CatalogLayout() = default;
    // A table row: {from, to, widths} with the flags after them when set.
    CatalogLayout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> widths, bool checksum = false,
                  PowerUpFields fieldsAtPowerUp = {})
        : fromLevel(from),
          toLevel(to),
          fieldBytes(std::move(widths)),
          checksummed(checksum),
          powerUp(std::move(fieldsAtPowerUp))
    {
    }

    std::uint32_t fromLevel = 1;           // first feature level of this layout
    std::uint32_t toLevel = 54;            // last feature level of this layout
    std::vector<std::uint8_t> fieldBytes;  // widths in sub-index order
    // The image ends in a CRC-16 of the bytes before it, high byte first:
    // the drive checks what it receives and seals what it sends.
    bool checksummed = false;
    // Fields the drive holds at power-up other than 0, by sub-index
    // (1-based): values it never holds as 0.
    PowerUpFields powerUp;
    // The sub-index of the first field; the fields follow it one by one (a
    // block whose leading sub-indices are gone at this level).
    std::uint8_t firstSubIndex = 1;
    // Fields the drive holds at power-up as bytes (texts, doubles), by
    // sub-index; bytes beyond the field's width are not taken.
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> powerUpBytes;
};

struct CatalogBlock {
    std::uint16_t serialIndex = 0;
    std::uint16_t object = 0;  // CANopen object index; 0 when none
    bool writable = true;
    std::vector<CatalogLayout> layouts;  // no overlap; levels outside all: the block is absent
    // When not 0, a write to this block stores nothing: it clears, in the
    // image of the block with this serial index, the bits set in the data
    // written (reset words of a status history). Such a write is taken
    // whether or not the block is writable.
    std::uint16_t resetsBitsOf = 0;
    // The layouts follow the level of the firmware's family (the drive
    // family its firmware text names), not the feature level: blocks whose
    // fields changed on a family's own schedule.
    bool byFamilyLevel = false;

    // The layout at `level`, if the firmware of that level has the block.
    const CatalogLayout* LayoutAt(std::uint32_t level) const;
};

// Where one field sits in a block's image.
struct CatalogField {
    std::size_t offset = 0;
    std::uint8_t bytes = 0;
};

std::size_t ImageSize(const CatalogLayout& layout);
// The image the drive starts with: zeros but for the power-up fields, and
// the CRC word of a checksummed image.
std::vector<std::uint8_t> PowerUpImage(const CatalogLayout& layout);
// Writes the CRC word into the last two bytes of a checksummed block's image.
void SealChecksum(const CatalogLayout& layout, std::vector<std::uint8_t>& image);
// Field `subIndex` of a layout (its first field at the layout's first
// sub-index); none when the layout has no such field.
std::optional<CatalogField> FieldAt(const CatalogLayout& layout, std::uint8_t subIndex);

// An image in which every field tells which it is: field s (its sub-index)
// holds, by width, the word 0x1000 + s, the 32-bit value 0x40000000 + 256 s
// (a float near 2), the double s + 0.25, or the text "Field s" (NUL
// padded); a checksummed layout keeps its CRC word sealed. A table that
// swaps two fields of one width shows against it.
std::vector<std::uint8_t> FieldIdentityImage(const CatalogLayout& layout);

// Every area's table, concatenated.
std::vector<CatalogBlock> BlockCatalog();
// The catalogued block with this serial index or this object, if any.
std::optional<CatalogBlock> FindCatalogBlock(std::uint16_t serialIndex);
std::optional<CatalogBlock> FindCatalogObject(std::uint16_t object);

}  // namespace drivesim

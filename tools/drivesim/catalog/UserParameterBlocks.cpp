// The drive's stored user parameters, its signature words and the objects
// that make it store or restore its parameters.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace user_parameter_blocks {

// Text fields are 32 bytes, words 2 bytes.
std::vector<std::uint8_t> Fields(std::size_t texts, std::size_t words)
{
    std::vector<std::uint8_t> fields(texts, 32);
    fields.insert(fields.end(), words, 2);
    return fields;
}

CatalogLayout Layout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> fields, bool checksummed = false)
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes = std::move(fields);
    layout.checksummed = checksummed;
    return layout;
}

}  // namespace user_parameter_blocks
}  // namespace

const std::vector<CatalogBlock>& UserParameterBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        // Stored user parameters: the axis name alone on the first firmware,
        // eight names from level 3, from level 7 seven names, fifteen words
        // and the CRC word (256 bytes).
        {0x0B,
         0x200B,
         true,
         {user_parameter_blocks::Layout(1, 2, user_parameter_blocks::Fields(1, 0)),
          user_parameter_blocks::Layout(3, 6, user_parameter_blocks::Fields(8, 0)),
          user_parameter_blocks::Layout(7, 54, user_parameter_blocks::Fields(7, 16), true)}},
        // Signature: a 64-bit time stamp and four 16-bit signatures.
        {0x0D, 0x200D, true, {user_parameter_blocks::Layout(30, 54, {8, 2, 2, 2, 2})}},
        // Store and restore commands: guard word and countdown on the first
        // firmware, one command word from level 3.
        {0x0A, 0x200A, true, {user_parameter_blocks::Layout(1, 2, {4, 2}), user_parameter_blocks::Layout(3, 54, {2})}},
        {0x09, 0x2009, true, {user_parameter_blocks::Layout(1, 2, {4, 2}), user_parameter_blocks::Layout(3, 54, {2})}},
    };
    return blocks;
}

}  // namespace drivesim

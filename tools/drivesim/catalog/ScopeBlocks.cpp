// The drive's oscilloscope: the trace set-up (mode, trigger, counts, buffer
// size, eight channel selectors) and the trace itself, read in word chunks
// behind three status words up to level 46 and from level 47 as packets
// behind one 32-bit status word. What the drive records is
// ScopeTraceRecorder's.

#include <utility>

#include "tools/drivesim/catalog/CatalogAreas.h"

namespace drivesim {

namespace {
namespace scope_blocks {

CatalogLayout Layout(std::uint32_t from, std::uint32_t to, std::vector<std::uint8_t> fields)
{
    CatalogLayout layout;
    layout.fromLevel = from;
    layout.toLevel = to;
    layout.fieldBytes = std::move(fields);
    return layout;
}

std::vector<std::uint8_t> SetUpFields()
{
    // Mode and trigger selector, the 32-bit threshold, then thirteen words:
    // trigger count, post-trigger count, initial skip, skip, buffer size and
    // the eight channel selectors.
    std::vector<std::uint8_t> fields = {2, 2, 4};
    fields.insert(fields.end(), 13, 2);
    return fields;
}

std::vector<std::uint8_t> ChunkFields()
{
    // State, recorded word count, a third word, then one field per sample
    // word a read may ask for (127).
    std::vector<std::uint8_t> fields = {2, 2, 2};
    fields.insert(fields.end(), 127, 2);
    return fields;
}

}  // namespace scope_blocks
}  // namespace

const std::vector<CatalogBlock>& ScopeBlocks()
{
    static const std::vector<CatalogBlock> blocks = {
        {0xB1, 0x20B1, true, {scope_blocks::Layout(1, 54, scope_blocks::SetUpFields())}},
        // From level 47: the status word (state low, count high), then the
        // seven packet reads, each field the bytes one more read size adds
        // (reads of 28, 56, 105, 154, 182, 203 and 255 words in all).
        {0xB0,
         0x20B0,
         false,
         {scope_blocks::Layout(1, 46, scope_blocks::ChunkFields()),
          scope_blocks::Layout(47, 54, {4, 52, 56, 98, 98, 56, 42, 104})}},
    };
    return blocks;
}

}  // namespace drivesim

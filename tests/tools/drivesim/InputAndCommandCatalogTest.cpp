// The simulated drive's blocks of current-loop values, commanded inputs,
// digital input masks, deadband, command profiler, power-up and analog
// outputs: their sizes by feature level, and the rules the catalog imposes
// on them (no longer read or write than the block, no write of a read-only
// block, no block the level lacks).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace input_and_command_catalog_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::DriveSimulator;

// Builds a request whose second header byte carries the operation in its low two bits; the 0x04
// beside it lies in bits 2 to 5, which the trace recorder's test steps as a sequence. It can be
// constant here because each simulator is sent one request. `words` counts 16-bit words and is
// passed apart from `data`.
Bytes RequestFrame(std::uint8_t operation, std::uint8_t index, const Bytes& data, std::uint8_t words)
{
    return drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(operation | 0x04), index, 0x00, words}, data);
}

// The status of the answer, and its data.
struct Reply {
    // Stays 0xFF when no answer comes or the answer is shorter than its 8-byte header.
    std::uint8_t status = 0xFF;
    Bytes data;
};

Reply Send(DriveSimulator& sim, std::uint8_t operation, std::uint8_t index, const Bytes& data, std::uint8_t words)
{
    Reply reply;
    const std::optional<Bytes> answer = sim.AnswerFrame(RequestFrame(operation, index, data, words));
    if (!answer || answer->size() < 8)
        return reply;
    reply.status = (*answer)[3];
    // Data lies between the 8 header bytes and 2 trailing bytes, so a 25-word read answers with 60
    // bytes, 50 of them data. Without this check, an answer of 8 or 9 bytes would give a reversed
    // iterator range.
    if (answer->size() > 10)
        reply.data.assign(answer->begin() + 8, answer->end() - 2);
    return reply;
}

TEST(InputAndCommandCatalog, BlockSizesByFeatureLevel)
{
    struct Case {
        std::uint16_t index;
        std::uint32_t level;
        std::size_t bytes;  // 0: the level lacks the block
    };
    // Sizes don't simply grow with the level: 0x10 goes from 50 bytes at level 44 back to 42 at
    // 45, then to 50 again at 50. Many rows therefore sit in pairs on either side of a change.
    const Case cases[] = {
        {0x10, 1, 30},  {0x10, 2, 30},  {0x10, 3, 42},  {0x10, 41, 42},  {0x10, 42, 50},  {0x10, 44, 50},
        {0x10, 45, 42}, {0x10, 49, 42}, {0x10, 50, 50}, {0x10, 54, 50},  {0x45, 1, 16},   {0x45, 5, 16},
        {0x45, 6, 32},  {0x45, 47, 32}, {0x45, 48, 16}, {0x58, 1, 26},   {0x58, 4, 22},   {0x58, 6, 24},
        {0x58, 10, 30}, {0x58, 13, 32}, {0x58, 24, 32}, {0x58, 28, 32},  {0x58, 29, 42},  {0x58, 45, 42},
        {0x58, 47, 56}, {0x58, 48, 56}, {0x58, 49, 66}, {0x58, 52, 68},  {0x58, 54, 66},  {0x3D, 19, 0},
        {0x3D, 20, 40}, {0x3D, 47, 40}, {0x3D, 48, 20}, {0x15, 19, 0},   {0x15, 20, 4},   {0x3C, 1, 24},
        {0x3C, 17, 24}, {0x3C, 18, 96}, {0x3C, 20, 96}, {0x3C, 21, 128}, {0x3C, 47, 128}, {0x3C, 48, 80},
        {0x14, 1, 4},   {0x14, 54, 4},  {0x08, 1, 2},   {0x08, 13, 2},   {0x08, 14, 4},   {0x08, 48, 4},
        {0x5C, 1, 24},  {0x5C, 6, 24},  {0x5C, 7, 24},  {0x5C, 54, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << std::hex << c.index << std::dec << " at level " << c.level);
        const std::optional<drivesim::CatalogBlock> block = drivesim::FindCatalogBlock(c.index);
        // The block must be found even at a level that lacks it; only its layout is then null.
        ASSERT_TRUE(block);
        const drivesim::CatalogLayout* layout = block->LayoutAt(c.level);
        EXPECT_EQ(layout != nullptr, c.bytes != 0);
        // The expectation above lets the test run on after a mismatch, so a null layout must not
        // be dereferenced here.
        if (layout != nullptr)
            EXPECT_EQ(drivesim::ImageSize(*layout), c.bytes);
    }
    EXPECT_EQ(drivesim::FindCatalogObject(0x2058)->serialIndex, 0x58);
    EXPECT_FALSE(drivesim::FindCatalogBlock(0x10)->writable);
    EXPECT_TRUE(drivesim::FindCatalogBlock(0x08)->writable);
}

TEST(InputAndCommandCatalog, RequestsBeyondTheRulesAreRefused)
{
    struct Case {
        const char* name;
        std::uint32_t level;
        std::uint8_t operation;
        std::uint8_t index;
        std::uint8_t words;
        std::uint8_t status;
    };
    using drivesim::kStatusRefused;
    using drivesim::kStatusSuccess;
    using drivesim::kStatusUnknownIndex;
    // Word counts are half the byte sizes of the first test: 0x10 has 50 bytes at level 50, so 25
    // words pass and 26 don't, while its 42 bytes at level 45 allow only 21. A missing block gives
    // the unknown-index status, not the refused one.
    const Case cases[] = {
        {"whole current loop read", 50, 1, 0x10, 25, kStatusSuccess},
        {"longer current loop read", 50, 1, 0x10, 26, kStatusRefused},
        {"current loop read of the older size at 45", 45, 1, 0x10, 25, kStatusRefused},
        {"current loop written", 50, 2, 0x10, 2, kStatusRefused},
        {"deadband input written", 20, 2, 0x15, 2, kStatusRefused},
        {"profiler input written", 1, 2, 0x14, 2, kStatusRefused},
        {"commanded inputs written whole", 6, 2, 0x45, 16, kStatusSuccess},
        {"commanded inputs written longer", 48, 2, 0x45, 9, kStatusRefused},
        {"power-up word written alone", 14, 2, 0x08, 1, kStatusSuccess},
        {"deadband read below its level", 19, 1, 0x3D, 1, kStatusUnknownIndex},
        {"deadband written below its level", 19, 2, 0x3D, 1, kStatusUnknownIndex},
        {"deadband input read below its level", 19, 1, 0x15, 2, kStatusUnknownIndex},
        {"deadband read at its level", 20, 1, 0x3D, 20, kStatusSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each row keeps one row's write out of the next row's images.
        DriveSimulator sim;
        sim.ApplyCatalog(c.level);
        const std::optional<Bytes> before = sim.GetBlockImage(c.index);
        // A read sends no data. The write pattern is nonzero because an untouched block reads as
        // zeros, so a write that was acknowledged but not stored would show.
        const Bytes data(c.operation == 2 ? 2u * c.words : 0u, 0x5A);
        const Reply reply = Send(sim, c.operation, c.index, data, c.words);
        EXPECT_EQ(reply.status, c.status);
        if (c.status != kStatusSuccess) {
            // A refused write must leave no part behind, not even the words that would have
            // fitted.
            EXPECT_EQ(sim.GetBlockImage(c.index), before);
        } else if (c.operation == 1) {
            // Comparing whole vectors checks the length of the answer as well as its zeros.
            EXPECT_EQ(reply.data, Bytes(2u * c.words, 0));
        } else {
            const std::optional<Bytes> after = sim.GetBlockImage(c.index);
            ASSERT_TRUE(after && after->size() >= data.size());
            // A write may be shorter than its block: one word to 0x08 at level 14 fills 2 of 4
            // bytes, so only the written front is compared.
            EXPECT_EQ(Bytes(after->begin(), after->begin() + static_cast<std::ptrdiff_t>(data.size())), data);
        }
    }
}

}  // namespace input_and_command_catalog_test
}  // namespace

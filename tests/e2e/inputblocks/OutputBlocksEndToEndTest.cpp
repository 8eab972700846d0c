// The digital output masks, analog input configuration and digital input
// and output state words against the drive simulator: the simulator's own
// table of them agrees with the server's layouts at every feature level,
// and through a connected drive session whole-block and single-id reads and
// writes match the simulator's images byte for byte, the state words read
// what the drive holds and are never written; one level also over the
// virtual CAN bus, addressed by object and sub-index.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/AnalogInputData.h"
#include "server/blocks/DigitalInputValue.h"
#include "server/blocks/DigitalOutputData.h"
#include "server/blocks/DigitalOutputValue.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

struct OutputBlock {
    const char* name;
    std::uint16_t serialIndex;
    std::uint32_t blockId;
    std::function<std::unique_ptr<CParameterData>()> make;
};

template <class Block>
std::function<std::unique_ptr<CParameterData>()> Make()
{
    return [] { return std::make_unique<Block>(); };
}

const OutputBlock kBlocks[] = {
    {"digital output masks", 0x5A, CDigitalOutputData::kBlockId, Make<CDigitalOutputData>()},
    {"analog inputs", 0x44, CAnalogInputData::kBlockId, Make<CAnalogInputData>()},
    {"digital input states", 0x23, CDigitalInputValue::kBlockId, Make<CDigitalInputValue>()},
    {"digital output states", 0x24, CDigitalOutputValue::kBlockId, Make<CDigitalOutputValue>()},
};

// A recognisable image as the drive lays the block out: each byte differs
// from its neighbours. Offsets stay small counts (the high byte of a 2-byte
// field of the analog inputs 0), which a volt value carries exactly.
Bytes Pattern(const drivesim::CatalogLayout& layout, std::uint8_t seed)
{
    Bytes image;
    for (const std::uint8_t width : layout.fieldBytes)
        for (std::uint8_t i = 0; i < width; ++i)
            image.push_back(static_cast<std::uint8_t>((image.size() * 7 + seed) & 0x3F));
    return image;
}

// The id at a sub-index of the block's active layout; 0 when none.
std::uint32_t IdAt(CParameterData& block, std::uint32_t subIndex)
{
    for (const auto& [id, entry] : block.Entries())
        if (entry.address != 0 && entry.subIndex == subIndex)
            return id;
    return 0;
}

// The bytes of the fields 1 to `fields` of an image.
std::size_t LeadingBytes(const drivesim::CatalogLayout& layout, std::size_t fields)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < fields && i < layout.fieldBytes.size(); ++i)
        bytes += layout.fieldBytes[i];
    return bytes;
}

}  // namespace

TEST(OutputBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    for (const OutputBlock& b : kBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        EXPECT_EQ(drivesim::FindCatalogObject(entry->object)->serialIndex, b.serialIndex);
        for (std::uint32_t level = 1; level <= 54; ++level) {
            if (FirmwareTextOfLevel(level).empty())
                continue;
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            const bool present = ApplyFirmwareLevel(*block, level) != 0;
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            ASSERT_EQ(layout != nullptr, present);
            if (!present)
                continue;
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(drivesim::ImageSize(*layout), block->GetDataSize(block->BlockId()));
            EXPECT_EQ(entry->writable, block->WriteEntryId() != 0);
            EXPECT_EQ(block->GetRequestInfo(block->BlockId(), true).address, b.serialIndex);
            for (const auto& [registered, rows] : block->Layouts())
                for (const LayoutEntry& row : rows)
                    EXPECT_EQ(row.canObject, entry->object);
        }
    }
}

class OutputBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OutputBlocksEndToEnd, WholeBlocksAndSingleIdsTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    std::uint8_t seed = 1;
    for (const OutputBlock& b : kBlocks) {
        SCOPED_TRACE(b.name);
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value());
        const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
        ASSERT_NE(layout, nullptr);
        if (!entry->writable)
            continue;
        const std::size_t size = drivesim::ImageSize(*layout);
        ASSERT_EQ(sim.GetBlockImage(b.serialIndex).value_or(Bytes{}).size(), size) << "the simulator's own image";
        ASSERT_EQ(store.GetDataSize(b.blockId), size);

        // The whole block read, then written into a blank drive.
        const Bytes pattern = Pattern(*layout, seed++);
        sim.SetBlockImage(b.serialIndex, pattern);
        ASSERT_TRUE(ReadBlock(rig, b.blockId));
        sim.SetBlockImage(b.serialIndex, Bytes(size, 0));
        ASSERT_TRUE(WriteBlock(rig, b.blockId));
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), pattern);

        // The first field's id read alone: only that field changes in the
        // store; the last field's id writes every field.
        Bytes changed = pattern;
        for (std::uint8_t& byte : changed)
            byte ^= 0x11;
        sim.SetBlockImage(b.serialIndex, changed);
        CParameterData* block = store.BlockAt((b.blockId >> 16) & 0xFFF);
        ASSERT_NE(block, nullptr);
        const std::uint32_t first = IdAt(*block, 1);
        ASSERT_NE(first, 0u);
        ASSERT_TRUE(ReadBlock(rig, first));
        ASSERT_TRUE(WriteBlock(rig, IdAt(*block, static_cast<std::uint32_t>(layout->fieldBytes.size()))));
        Bytes expected = pattern;
        std::copy(changed.begin(), changed.begin() + layout->fieldBytes[0], expected.begin());
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), expected);

        // An id in the middle written by itself: the fields up to it reach
        // the drive, the rest of the drive's image stays.
        const std::size_t middle = layout->fieldBytes.size() / 2;
        const std::uint32_t id = IdAt(*block, static_cast<std::uint32_t>(middle));
        ASSERT_NE(id, 0u);
        sim.SetBlockImage(b.serialIndex, Bytes(size, 0xEE));
        sim.ClearJournal();
        ASSERT_TRUE(WriteBlock(rig, id));
        Bytes leading = expected;
        std::fill(leading.begin() + static_cast<std::ptrdiff_t>(LeadingBytes(*layout, middle)), leading.end(), 0xEE);
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), leading) << std::hex << id;
        bool sentOnce = false;
        for (const drivesim::JournalEntry& e : sim.Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == b.serialIndex)
                sentOnce = !sentOnce && 2u * e.request.words == LeadingBytes(*layout, middle);
        EXPECT_TRUE(sentOnce);

        // The read of that id alone takes the drive's fields up to it.
        sim.SetBlockImage(b.serialIndex, changed);
        ASSERT_TRUE(ReadBlock(rig, id));
        Bytes mixed = expected;
        std::copy(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(LeadingBytes(*layout, middle)),
                  mixed.begin());
        EXPECT_EQ(store.GetPackedBytes(block->ReadEntryId()), mixed);
    }
}

TEST_P(OutputBlocksEndToEnd, StateWordsReadWhatTheDriveHoldsAndAreNeverWritten)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    sim.SetBlockImage(0x23, {0x05, 0x00});
    sim.SetBlockImage(0x24, {0x34, 0x82});
    ASSERT_TRUE(ReadBlock(rig, CDigitalInputValue::kBlockId));
    ASSERT_TRUE(ReadBlock(rig, 0x170000));
    std::int32_t value = -1;
    ASSERT_EQ(store.GetParameterValueInt(0x160000, value), PARAMETER_OK);
    EXPECT_EQ(value, 5);
    ASSERT_EQ(store.GetParameterValueInt(0x170000, value), PARAMETER_OK);
    EXPECT_EQ(value, 0x8234);

    sim.ClearJournal();
    for (const std::uint32_t code :
         {CDigitalInputValue::kBlockId, 0x160000u, CDigitalOutputValue::kBlockId, 0x170000u}) {
        SCOPED_TRACE(code);
        std::uint32_t ticket = 0;
        if (rig.Session().QueueVerifiedWrite(code, &ticket)) {
            std::int32_t status = 1;
            ASSERT_TRUE(rig.Session().WaitTicket(ticket, 20s, &status));
            EXPECT_NE(status, 1);
        }
    }
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    for (const drivesim::JournalEntry& e : sim.Journal())
        EXPECT_NE(e.request.operation, drivesim::kOperationWrite) << "write of " << e.request.index;
    EXPECT_EQ(sim.GetBlockImage(0x23), (Bytes{0x05, 0x00}));
    EXPECT_EQ(sim.GetBlockImage(0x24), (Bytes{0x34, 0x82}));
}

INSTANTIATE_TEST_SUITE_P(Levels, OutputBlocksEndToEnd, ::testing::Values(1u, 10u, 24u, 26u, 45u, 53u, 54u));

// A value set by id reaches the drive as its wire form: a mask above 16
// bits as 0xFFFF, an offset of 1 V as 819 counts.
TEST(OutputBlocksEndToEnd, ValuesSetByIdOnTheDrive)
{
    SessionRig rig(ProfileOfLevel(53));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    ASSERT_EQ(store.SetParameterValueInt(0x11006A, 0x12345), PARAMETER_OK);  // sub-index 85
    ASSERT_TRUE(WriteBlock(rig, 0x11006A));
    const Bytes masks = rig.Sim().GetBlockImage(0x5A).value_or(Bytes{});
    ASSERT_EQ(masks.size(), 202u);
    EXPECT_EQ(masks[168], 0xFF);
    EXPECT_EQ(masks[169], 0xFF);

    ASSERT_EQ(store.SetParameterValueDouble(0x150028, 1.0), PARAMETER_OK);  // set 1, input 1 offset
    ASSERT_EQ(store.SetParameterValueInt(0x15002F, -7), PARAMETER_OK);
    ASSERT_TRUE(WriteBlock(rig, CAnalogInputData::kBlockId));
    const Bytes inputs = rig.Sim().GetBlockImage(0x44).value_or(Bytes{});
    ASSERT_EQ(inputs.size(), 48u);
    EXPECT_EQ(inputs[24], 0x33);
    EXPECT_EQ(inputs[25], 0x03);
    EXPECT_EQ(Bytes(inputs.begin() + 44, inputs.end()), (Bytes{0xF9, 0xFF, 0xFF, 0xFF}));
    double offset = 0;
    ASSERT_EQ(store.GetParameterValueDouble(0x150008, offset), PARAMETER_OK);
    EXPECT_EQ(offset, 1.0);
}

// The same images over the virtual CAN bus: the drive's CANopen node
// addresses them by object and sub-index.
TEST(OutputBlocksOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = 54;
    CanSessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    std::vector<CanBlock> blocks;
    for (const OutputBlock& b : kBlocks)
        blocks.push_back({b.name, b.blockId, b.serialIndex});
    ExpectBlocksTravelWhole(rig, blocks, Pattern, false);
}

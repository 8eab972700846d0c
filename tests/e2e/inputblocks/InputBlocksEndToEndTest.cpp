// The current-loop values, commanded inputs, digital input masks, deadband,
// command profiler, power-up and analog output blocks against the drive
// simulator: the simulator's own table of them agrees with the server's
// layouts at every feature level, and through a connected drive session
// whole-block and single-id reads and writes match the simulator's images
// byte for byte, live values convert with their scale and unit, and a
// firmware without deadband gets no deadband request.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/AnalogOutputData.h"
#include "server/blocks/CommandProfilerParameters.h"
#include "server/blocks/CommandProfilerValues.h"
#include "server/blocks/CommandedInputData.h"
#include "server/blocks/CurrentLoopData.h"
#include "server/blocks/DeadBandParameters.h"
#include "server/blocks/DeadBandValues.h"
#include "server/blocks/DigitalInputData.h"
#include "server/blocks/DrivePowerUpData.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

struct InputBlock {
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

const InputBlock kBlocks[] = {
    {"current loop", 0x10, CCurrentLoopData::kBlockId, Make<CCurrentLoopData>()},
    {"commanded inputs", 0x45, CCommandedInputData::kBlockId, Make<CCommandedInputData>()},
    {"digital input masks", 0x58, CDigitalInputData::kBlockId, Make<CDigitalInputData>()},
    {"deadband", 0x3D, CDeadBandParameters::kBlockId, Make<CDeadBandParameters>()},
    {"deadband input", 0x15, CDeadBandValues::kBlockId, Make<CDeadBandValues>()},
    {"command profiler", 0x3C, CCommandProfilerParameters::kBlockId, Make<CCommandProfilerParameters>()},
    {"command limiter input", 0x14, CCommandProfilerValues::kBlockId, Make<CCommandProfilerValues>()},
    {"power-up", 0x08, CDrivePowerUpData::kBlockId, Make<CDrivePowerUpData>()},
    {"analog outputs", 0x5C, CAnalogOutputData::kBlockId, Make<CAnalogOutputData>()},
};

// A recognisable image of the block as the drive lays it out: each field
// holds small bytes of its own, and the top two bytes of an 8-byte field
// stay 0 so that its count is exact in a double.
Bytes Pattern(const drivesim::CatalogLayout& layout, std::uint8_t seed)
{
    Bytes image;
    for (const std::uint8_t width : layout.fieldBytes)
        for (std::uint8_t i = 0; i < width; ++i)
            image.push_back(width == 8 && i >= 6 ? 0 : static_cast<std::uint8_t>((image.size() * 7 + seed) & 0x3F));
    return image;
}

std::int64_t FieldAt(const Bytes& image, std::size_t offset, std::size_t width, bool isSigned)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && offset + i < image.size(); ++i)
        value |= static_cast<std::uint64_t>(image[offset + i]) << (8 * i);
    if (isSigned && width < 8 && (value >> (8 * width - 1)) != 0)
        value |= ~std::uint64_t{0} << (8 * width);
    return static_cast<std::int64_t>(value);
}

double Double(CDriveParameterStore& store, std::uint32_t id)
{
    double value = -12345;
    store.GetParameterValueDouble(id, value);
    return value;
}

}  // namespace

TEST(InputBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    for (const InputBlock& b : kBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        for (std::uint32_t level = 1; level <= 54; ++level) {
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
            for (const auto& [level, rows] : block->Layouts())
                for (const LayoutEntry& row : rows)
                    EXPECT_EQ(row.canObject, entry->object);
        }
    }
}

class InputBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(InputBlocksEndToEnd, WholeBlocksAndSingleIdsTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    std::uint8_t seed = 1;
    for (const InputBlock& b : kBlocks) {
        SCOPED_TRACE(b.name);
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value());
        const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
        if (layout == nullptr || !entry->writable)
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

        // The id of the first field read alone, then the id of the last
        // field written (the fields up to it: all of them), then the first
        // field's id written alone.
        Bytes changed = pattern;
        for (std::uint8_t& byte : changed)
            byte ^= 0x11;
        sim.SetBlockImage(b.serialIndex, changed);
        sim.ClearJournal();
        CParameterData* block = store.BlockAt((b.blockId >> 16) & 0xFFF);
        ASSERT_NE(block, nullptr);
        std::uint32_t lowestId = 0;
        for (const auto& [id, entry] : block->Entries())
            if (entry.address != 0 && entry.subIndex == 1) {
                lowestId = id;
                break;
            }
        ASSERT_NE(lowestId, 0u);
        ASSERT_TRUE(ReadBlock(rig, lowestId));
        ASSERT_TRUE(WriteBlock(rig, block->WriteEntryId()));
        // The drive's first field came in alone; the rest is still the
        // block read before.
        Bytes expected = pattern;
        std::copy(changed.begin(), changed.begin() + layout->fieldBytes[0], expected.begin());
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), expected);
        bool readAlone = false;
        for (const drivesim::JournalEntry& e : sim.Journal())
            if (e.request.operation == drivesim::kOperationRead && e.request.index == b.serialIndex)
                readAlone = readAlone || 2u * e.request.words <= layout->fieldBytes[0] + 1u;
        EXPECT_TRUE(readAlone) << [&] {
            std::string words;
            for (const drivesim::JournalEntry& e : sim.Journal())
                words += std::to_string(e.request.operation) + ":" + std::to_string(e.request.index) + ":" +
                         std::to_string(e.request.words) + " ";
            return words;
        }();

        // A value set by code and written by its own id: the fields up to
        // it reach the drive.
        sim.SetBlockImage(b.serialIndex, Bytes(size, 0));
        sim.ClearJournal();
        ASSERT_TRUE(WriteBlock(rig, lowestId));
        Bytes leading(expected.begin(), expected.begin() + layout->fieldBytes[0]);
        leading.resize(size, 0);
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), leading);
    }
}

TEST_P(InputBlocksEndToEnd, LiveValuesConvertWithTheirScaleAndUnit)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(0x10);
    ASSERT_TRUE(entry.has_value());
    const drivesim::CatalogLayout* loop = entry->LayoutAt(level);
    ASSERT_NE(loop, nullptr);
    const Bytes image = Pattern(*loop, 9);
    sim.SetBlockImage(0x10, image);
    ASSERT_TRUE(ReadBlock(rig, CCurrentLoopData::kBlockId));
    // Currents are counts of 2^-16 (targets) or 2^-14 in unit class 0 (a
    // factor of 0.0166666666 after construction); the hall state is a count
    // in unit class 10 (182.04444).
    constexpr double kCurrentUnit = 0.0166666666;
    EXPECT_DOUBLE_EQ(Double(store, 0x20000), FieldAt(image, 0, 4, true) * 0x1p-16 / kCurrentUnit);
    EXPECT_DOUBLE_EQ(Double(store, 0x20001), FieldAt(image, 4, 2, true) * 0x1p-14 / kCurrentUnit);
    EXPECT_DOUBLE_EQ(Double(store, 0x20004),
                     FieldAt(image, 10, 4, true) * (level < 3 ? 0x1p-14 : 0x1p-16) / kCurrentUnit);
    const std::size_t hall = level < 3 ? 28 : 38;
    EXPECT_DOUBLE_EQ(Double(store, 0x2000B), FieldAt(image, hall, 2, false) / 182.04444);
    if (loop->fieldBytes.size() == 19) {
        EXPECT_DOUBLE_EQ(Double(store, 0x20012), FieldAt(image, 46, 4, true) * 0x1p-16 / kCurrentUnit);
    }
    // Read-only: nothing is written.
    sim.ClearJournal();
    std::uint32_t ticket = 0;
    std::int32_t status = 1;
    if (rig.Session().QueueVerifiedWrite(CCurrentLoopData::kBlockId, &ticket)) {
        ASSERT_TRUE(rig.Session().WaitTicket(ticket, 20s, &status));
        EXPECT_NE(status, 1);
    }
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    EXPECT_EQ(sim.GetBlockImage(0x10), image);
    for (const drivesim::JournalEntry& e : sim.Journal())
        EXPECT_NE(e.request.operation, drivesim::kOperationWrite) << "write of " << e.request.index;

    sim.SetBlockImage(0x14, {0x00, 0x80, 0xFE, 0xFF});
    ASSERT_TRUE(ReadBlock(rig, CCommandProfilerValues::kBlockId));
    EXPECT_EQ(Double(store, 0x360000), -98304.0 / 65536.0);
    if (level >= 20) {
        sim.SetBlockImage(0x15, {0x00, 0x80, 0x00, 0x00});
        ASSERT_TRUE(ReadBlock(rig, CDeadBandValues::kBlockId));
        EXPECT_EQ(Double(store, 0x540000), 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, InputBlocksEndToEnd, ::testing::Values(1u, 6u, 19u, 20u, 48u, 54u));

TEST(InputBlocksEndToEnd, NoDeadbandRequestLeavesTheServerBelowLevel20)
{
    SessionRig rig(ProfileOfLevel(19));
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    std::uint32_t ticket = 0;
    for (const std::uint32_t code :
         {CDeadBandParameters::kBlockId, 0x530000u, 0x53000Cu, CDeadBandValues::kBlockId, 0x540000u}) {
        SCOPED_TRACE(code);
        if (rig.Session().QueueVerifiedRead(code, &ticket)) {
            std::int32_t status = 1;
            rig.Session().WaitTicket(ticket, 20s, &status);
            EXPECT_NE(status, 1);
        }
        if (rig.Session().QueueVerifiedWrite(code, &ticket)) {
            std::int32_t status = 1;
            rig.Session().WaitTicket(ticket, 20s, &status);
            EXPECT_NE(status, 1);
        }
    }
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    for (const drivesim::JournalEntry& e : rig.Sim().Journal())
        EXPECT_TRUE(e.request.index != 0x3D && e.request.index != 0x15) << "request for " << e.request.index;
}

// The start-up options sequence below level 48: the word by 0x2A0000, then
// the bit codes 0x2A0003 to 0x2A0006, which the layout lacks; the drive gets
// the word as set.
TEST(InputBlocksEndToEnd, StartUpOptionsSequenceSendsTheWordAsSet)
{
    SessionRig rig(ProfileOfLevel(20));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    ASSERT_EQ(store.SetParameterValueInt(0x2A0000, 0x1E), PARAMETER_OK);
    for (std::uint32_t code = 0x2A0003; code <= 0x2A0006; ++code)
        EXPECT_NE(store.SetParameterValueInt(code, 1), PARAMETER_OK) << std::hex << code;
    ASSERT_TRUE(WriteBlock(rig, CDrivePowerUpData::kBlockId));
    EXPECT_EQ(rig.Sim().GetBlockImage(0x08), (Bytes{0x1E, 0x00, 0x00, 0x00}));
}

// The same images over the virtual CAN bus: the drive's CANopen node
// addresses them by object and sub-index.
TEST(InputBlocksOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    drivesim::DriveProfile profile;
    profile.featureLevel = 54;
    CanSessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    std::vector<CanBlock> blocks;
    for (const InputBlock& b : kBlocks)
        blocks.push_back({b.name, b.blockId, b.serialIndex});
    ExpectBlocksTravelWhole(rig, blocks, Pattern, false);
}

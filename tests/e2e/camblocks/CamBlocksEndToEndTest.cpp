// The cam, bi-quad filter, gearing, time-stamp, auxiliary encoder, voltage
// mode and summation node blocks against the drive simulator: the
// simulator's own table of them agrees with the server's layouts at every
// feature level, through a connected drive session whole-block and
// single-id reads and writes match the simulator's images byte for byte,
// and a firmware without the time stamp gets no request for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/AuxiliaryEncoderValue.h"
#include "server/blocks/BiQuadFilterOutputValues.h"
#include "server/blocks/BiquadFilterParameters.h"
#include "server/blocks/CamConfiguration.h"
#include "server/blocks/CamModuleInputValues.h"
#include "server/blocks/CamTableEntryCommandOne.h"
#include "server/blocks/CanTimeStampParameters.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/SummationNodeInputValues.h"
#include "server/blocks/VoltageModeParameters.h"
#include "server/blocks/VoltageModeValues.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using namespace sessionrig;

struct DriveBlock {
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

const DriveBlock kBlocks[] = {
    {"cam module", 0x26, CCamModuleInputValues::kBlockId, Make<CCamModuleInputValues>()},
    {"cam configuration", 0x4A, CCamConfiguration::kBlockId, Make<CCamConfiguration>()},
    {"cam table one", 0x4B, CCamTableEntryCommandOne::kBlockId, Make<CCamTableEntryCommandOne>()},
    {"bi-quad filter", 0x3B, CBiquadFilterParameters::kBlockId, Make<CBiquadFilterParameters>()},
    {"bi-quad outputs", 0x13, CBiQuadFilterOutputValues::kBlockId, Make<CBiQuadFilterOutputValues>()},
    {"gear ratio", 0x41, 0x405F0000, Make<CNextGearRatio>()},
    {"time stamp", 0xEB, CCanTimeStampParameters::kBlockId, Make<CCanTimeStampParameters>()},
    {"auxiliary encoder", 0x1E, CAuxiliaryEncoderValue::kBlockId, Make<CAuxiliaryEncoderValue>()},
    {"voltage mode values", 0x20, CVoltageModeValues::kBlockId, Make<CVoltageModeValues>()},
    {"voltage mode settings", 0x31, CVoltageModeParameters::kBlockId, Make<CVoltageModeParameters>()},
    {"summation node", 0x16, CSummationNodeInputValues::kBlockId, Make<CSummationNodeInputValues>()},
};

// A recognisable image of the block as the drive lays it out; every field
// a count whose top byte is small.
Bytes Pattern(const drivesim::CatalogLayout& layout, std::uint8_t seed)
{
    Bytes image;
    for (const std::uint8_t width : layout.fieldBytes)
        for (std::uint8_t i = 0; i < width; ++i)
            image.push_back(static_cast<std::uint8_t>((image.size() * 7 + seed) & 0x3F));
    return image;
}

}  // namespace

TEST(CamBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    for (const DriveBlock& b : kBlocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        EXPECT_EQ(drivesim::FindCatalogObject(entry->object)->serialIndex, b.serialIndex) << b.name;
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            ApplyFirmwareLevel(*block, level);
            // A layout whose rows have no address leaves the block unknown
            // to the drive.
            const bool present = !block->FieldList().empty();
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
            for (const auto& [registered, rows] : block->Layouts()) {
                for (const LayoutEntry& row : rows) {
                    if (row.canObject != 0) {
                        EXPECT_EQ(row.canObject, entry->object);
                    }
                }
            }
        }
    }
}

class CamBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CamBlocksEndToEnd, WholeBlocksAndSingleIdsTravelByteForByte)
{
    const std::uint32_t level = GetParam();
    SessionRig rig(ProfileOfLevel(level));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    std::uint8_t seed = 1;
    for (const DriveBlock& b : kBlocks) {
        SCOPED_TRACE(b.name);
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value());
        const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
        if (layout == nullptr)
            continue;
        const std::size_t size = drivesim::ImageSize(*layout);
        ASSERT_EQ(sim.GetBlockImage(b.serialIndex).value_or(Bytes{}).size(), size) << "the simulator's own image";
        ASSERT_EQ(store.GetDataSize(b.blockId), size);
        CParameterData* block = store.BlockAt((b.blockId >> 16) & 0xFFF);
        ASSERT_NE(block, nullptr);

        // The whole block read; what came in packs back as the drive has it.
        const Bytes pattern = Pattern(*layout, seed++);
        sim.SetBlockImage(b.serialIndex, pattern);
        ASSERT_TRUE(ReadBlock(rig, b.blockId));
        EXPECT_EQ(store.GetPackedBytes(block->ReadEntryId()), pattern);
        if (!entry->writable)
            continue;
        // Written into a blank drive.
        sim.SetBlockImage(b.serialIndex, Bytes(size, 0));
        ASSERT_TRUE(WriteBlock(rig, b.blockId));
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), pattern);

        // The first field's id read alone, then the last field's id
        // written: the drive's first field came in alone.
        Bytes changed = pattern;
        for (std::uint8_t& byte : changed)
            byte ^= 0x11;
        sim.SetBlockImage(b.serialIndex, changed);
        std::uint32_t lowestId = 0;
        for (const auto& [id, e] : block->Entries())
            if (e.address != 0 && e.subIndex == 1) {
                lowestId = id;
                break;
            }
        ASSERT_NE(lowestId, 0u);
        ASSERT_TRUE(ReadBlock(rig, lowestId));
        ASSERT_TRUE(WriteBlock(rig, block->WriteEntryId()));
        Bytes expected = pattern;
        std::copy(changed.begin(), changed.begin() + layout->fieldBytes[0], expected.begin());
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CamBlocksEndToEnd, ::testing::Values(9u, 25u, 31u, 37u, 49u, 50u));

// From level 14 the time stamp has no address: no request for it leaves
// the server.
TEST(CamBlocksEndToEnd, NoTimeStampRequestFromLevel14)
{
    for (const std::uint32_t level : {14u, 37u}) {
        SCOPED_TRACE(level);
        SessionRig rig(ProfileOfLevel(level));
        ASSERT_TRUE(rig.Connect());
        rig.Sim().ClearJournal();
        std::uint32_t ticket = 0;
        for (const std::uint32_t code : {CCanTimeStampParameters::kBlockId, 0x620000u, 0x620001u, 0x620002u}) {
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
            EXPECT_NE(e.request.index, 0xEB) << "request for " << e.request.index;
    }
}

// The same images over the virtual CAN bus: the drive's CANopen node
// addresses them by object and sub-index.
TEST(CamBlocksOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    CanSessionRig rig(ProfileOfLevel(50));
    ASSERT_TRUE(rig.Connect());
    std::vector<CanBlock> blocks;
    for (const DriveBlock& b : kBlocks)
        blocks.push_back({b.name, b.blockId, b.serialIndex});
    ExpectBlocksTravelWhole(rig, blocks, Pattern, true);
}

// Ids no firmware addresses are unavailable on a connected drive, yet the
// store keeps what is set under them and sends nothing for them.
TEST(CamBlocksEndToEnd, UnaddressedCamIdsKeepTheirValuesInTheServer)
{
    for (const std::uint32_t level : {25u, 50u}) {
        SCOPED_TRACE(level);
        SessionRig rig(ProfileOfLevel(level));
        ASSERT_TRUE(rig.Connect());
        CDriveParameterStore& store = rig.Store();
        struct Case {
            std::uint32_t id;
            bool available;
        };
        for (const Case& c : {Case{0x5B0016, true}, Case{0x5B0017, false}, Case{0x5B0076, false}, Case{0x5C0000, false},
                              Case{0x5C0047, false}}) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(rig.Session().IsAvailable(c.id), c.available);
            const std::int32_t value = static_cast<std::int32_t>(c.id & 0xFF) - 77;
            ASSERT_EQ(store.SetParameterValueInt(c.id, value), PARAMETER_OK);
            std::int32_t back = 0;
            ASSERT_EQ(store.GetParameterValueInt(c.id, back), PARAMETER_OK);
            EXPECT_EQ(back, value);
        }
    }
}

// The position, auxiliary input, homing, motor feedback, brake, access,
// capture, PWM-and-direction and limit switch blocks against the drive
// simulator: the simulator's own table of them agrees with the server's
// layouts at every feature level; through a connected drive session
// whole-block and single-id reads and writes match the simulator's images
// byte for byte; an RS-232 connect opens the drive's access from level 3
// and sends nothing to the access words below it; project transfers leave
// the access words alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/AccessControl.h"
#include "server/blocks/ApplyBrakeParameters.h"
#include "server/blocks/AuxiliaryInputValues.h"
#include "server/blocks/AuxiliaryInputs.h"
#include "server/blocks/CaptureConfigurationParameters.h"
#include "server/blocks/CaptureValues.h"
#include "server/blocks/HomingConfigurationParameters.h"
#include "server/blocks/MotorFeedbackParameters.h"
#include "server/blocks/PositionIndicationData.h"
#include "server/blocks/PositionValues.h"
#include "server/blocks/ProgrammableLimitSwitchConfig.h"
#include "server/blocks/ProgrammableLimitSwitchValues.h"
#include "server/blocks/PwmAndDirectionInputParameters.h"
#include "server/blocks/PwmAndDirectionInputValues.h"
#include "server/guard/GuardValues.h"
#include "tests/e2e/session/BlockSession.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tests/e2e/session/SessionRig.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/catalog/CatalogAreas.h"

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

// The blocks with a block id; the access words have none.
const DriveBlock kBlocks[] = {
    {"position values", 0x12, CPositionValues::kBlockId, Make<CPositionValues>()},
    {"position indication", 0x39, CPositionIndicationData::kBlockId, Make<CPositionIndicationData>()},
    {"auxiliary inputs", 0x46, CAuxiliaryInputs::kBlockId, Make<CAuxiliaryInputs>()},
    {"auxiliary input values", 0x1C, CAuxiliaryInputValues::kBlockId, Make<CAuxiliaryInputValues>()},
    {"homing", 0x3A, CHomingConfigurationParameters::kBlockId, Make<CHomingConfigurationParameters>()},
    {"motor feedback", 0x32, CMotorFeedbackParameters::kBlockId, Make<CMotorFeedbackParameters>()},
    {"brake", 0x62, CApplyBrakeParameters::kBlockId, Make<CApplyBrakeParameters>()},
    {"capture configuration", 0x43, CCaptureConfigurationParameters::kBlockId, Make<CCaptureConfigurationParameters>()},
    {"capture values", 0x19, CCaptureValues::kBlockId, Make<CCaptureValues>()},
    {"PWM settings", 0x42, CPwmAndDirectionInputParameters::kBlockId, Make<CPwmAndDirectionInputParameters>()},
    {"PWM values", 0x1B, CPwmAndDirectionInputValues::kBlockId, Make<CPwmAndDirectionInputValues>()},
    {"limit switches", 0x40, CProgrammableLimitSwitchConfig::kBlockId, Make<CProgrammableLimitSwitchConfig>()},
    {"limit switch values", 0x18, CProgrammableLimitSwitchValues::kBlockId, Make<CProgrammableLimitSwitchValues>()},
};

constexpr std::uint32_t kAccessId = 0x450000;
constexpr std::uint32_t kSecondAccessId = 0x450001;

// A recognisable image of the block as the drive lays it out; every field
// a small count, so that it lies inside every rule of the server.
Bytes Pattern(const drivesim::CatalogLayout& layout, std::uint8_t seed)
{
    Bytes image;
    for (const std::uint8_t width : layout.fieldBytes)
        for (std::uint8_t i = 0; i < width; ++i)
            image.push_back(i == 0 ? static_cast<std::uint8_t>((image.size() * 7 + seed) & 0x1F) : 0);
    return image;
}

// The lowest sub-index the block addresses and one id at it.
std::pair<std::uint32_t, std::uint32_t> FirstField(const CParameterData& block)
{
    std::pair<std::uint32_t, std::uint32_t> first{0, 0};
    for (const auto& [id, e] : block.Entries())
        if (e.address != 0 && (first.second == 0 || e.subIndex < first.first))
            first = {e.subIndex, id};
    return first;
}

}  // namespace

TEST(PositionBlocksCatalog, TheSimulatorsTableMatchesTheServerLayoutsAtEveryLevel)
{
    std::vector<DriveBlock> blocks(std::begin(kBlocks), std::end(kBlocks));
    blocks.push_back({"access", drivesim::kAccessIndex, 0, Make<CAccessControl>()});
    for (const DriveBlock& b : blocks) {
        const std::optional<drivesim::CatalogBlock> entry = drivesim::FindCatalogBlock(b.serialIndex);
        ASSERT_TRUE(entry.has_value()) << b.name;
        if (entry->object != 0) {
            EXPECT_EQ(drivesim::FindCatalogObject(entry->object)->serialIndex, b.serialIndex) << b.name;
        }
        for (std::uint32_t level = 1; level <= 54; ++level) {
            SCOPED_TRACE(std::string(b.name) + " at level " + std::to_string(level));
            std::unique_ptr<CParameterData> block = b.make();
            ApplyFirmwareLevel(*block, level);
            const bool present = !block->FieldList().empty();
            const drivesim::CatalogLayout* layout = entry->LayoutAt(level);
            ASSERT_EQ(layout != nullptr, present);
            if (!present)
                continue;
            std::vector<std::uint8_t> widths;
            for (const ParameterBinding& field : block->FieldList())
                widths.push_back(static_cast<std::uint8_t>(SerialFieldSize(field.wireType)));
            EXPECT_EQ(layout->fieldBytes, widths);
            EXPECT_EQ(layout->firstSubIndex, FirstField(*block).first);
            EXPECT_EQ(drivesim::ImageSize(*layout), block->GetDataSize(block->ReadEntryId()));
            EXPECT_EQ(entry->writable, block->WriteEntryId() != 0);
            EXPECT_EQ(block->GetRequestInfo(block->ReadEntryId(), true).address, b.serialIndex);
            for (const auto& [registered, rows] : block->Layouts())
                for (const LayoutEntry& row : rows)
                    EXPECT_EQ(row.canObject, row.serialIndex == 0 ? 0u : entry->object);
        }
    }
}

class PositionBlocksEndToEnd : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(PositionBlocksEndToEnd, WholeBlocksAndSingleIdsTravelByteForByte)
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
        CParameterData* block = store.BlockAt((b.blockId >> 16) & 0xFFF);
        ASSERT_NE(block, nullptr);
        if (layout == nullptr) {
            EXPECT_FALSE(sim.GetBlockImage(b.serialIndex).has_value());
            EXPECT_FALSE(rig.Session().IsAvailable(b.blockId));
            continue;
        }
        const std::size_t size = drivesim::ImageSize(*layout);
        ASSERT_EQ(sim.GetBlockImage(b.serialIndex).value_or(Bytes{}).size(), size) << "the simulator's own image";
        ASSERT_EQ(store.GetDataSize(b.blockId), size);

        // The whole block read; what came in packs back as the drive has it.
        const Bytes pattern = Pattern(*layout, seed++);
        sim.SetBlockImage(b.serialIndex, pattern);
        ASSERT_TRUE(ReadBlock(rig, b.blockId));
        EXPECT_EQ(store.GetPackedBytes(block->ReadEntryId()), pattern);
        if (!entry->writable) {
            // A write of a live value block fails and never leaves.
            sim.ClearJournal();
            std::uint32_t ticket = 0;
            if (rig.Session().QueueVerifiedWrite(b.blockId, &ticket)) {
                std::int32_t status = 1;
                rig.Session().WaitTicket(ticket, 20s, &status);
                EXPECT_NE(status, 1);
            }
            ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
            for (const drivesim::JournalEntry& e : sim.Journal())
                EXPECT_FALSE(e.request.operation == drivesim::kOperationWrite && e.request.index == b.serialIndex);
            continue;
        }
        // Written into a blank drive.
        sim.SetBlockImage(b.serialIndex, Bytes(size, 0));
        ASSERT_TRUE(WriteBlock(rig, b.blockId));
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), pattern);

        // The first field's id read alone, then the last field's id
        // written: the drive's first field came in alone.
        Bytes changed = pattern;
        for (std::uint8_t& byte : changed)
            byte ^= 0x01;
        sim.SetBlockImage(b.serialIndex, changed);
        const std::uint32_t firstId = FirstField(*block).second;
        ASSERT_NE(firstId, 0u);
        ASSERT_TRUE(ReadBlock(rig, firstId));
        ASSERT_TRUE(WriteBlock(rig, block->WriteEntryId()));
        Bytes expected = pattern;
        std::copy(changed.begin(), changed.begin() + layout->fieldBytes[0], expected.begin());
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), expected);
    }

    // The access words by their ids alone; below level 3 they have no
    // address and only the store keeps them.
    const std::optional<drivesim::CatalogBlock> access = drivesim::FindCatalogBlock(drivesim::kAccessIndex);
    ASSERT_TRUE(access.has_value());
    const drivesim::CatalogLayout* layout = access->LayoutAt(level);
    ASSERT_EQ(store.SetParameterValueInt(kAccessId, 0x5A), PARAMETER_OK);
    ASSERT_EQ(store.SetParameterValueInt(kSecondAccessId, 0x3C), PARAMETER_OK);
    std::int32_t kept = 0;
    ASSERT_EQ(store.GetParameterValueInt(kAccessId, kept), PARAMETER_OK);
    EXPECT_EQ(kept, 0x5A);
    EXPECT_EQ(rig.Session().IsAvailable(kAccessId), layout != nullptr);
    EXPECT_EQ(rig.Session().IsAvailable(kSecondAccessId), level >= 52);
    if (layout == nullptr) {
        EXPECT_FALSE(sim.GetBlockImage(drivesim::kAccessIndex).has_value());
        return;
    }
    sim.SetBlockImage(drivesim::kAccessIndex, Bytes(drivesim::ImageSize(*layout), 0));
    const std::uint32_t last = level >= 52 ? kSecondAccessId : kAccessId;
    ASSERT_TRUE(WriteBlock(rig, last));
    EXPECT_EQ(sim.GetBlockImage(drivesim::kAccessIndex),
              level >= 52 ? Bytes({0x5A, 0x00, 0x3C, 0x00}) : Bytes({0x5A, 0x00}));
    sim.SetBlockImage(drivesim::kAccessIndex, level >= 52 ? Bytes({0x11, 0x00, 0x22, 0x00}) : Bytes({0x11, 0x00}));
    ASSERT_TRUE(ReadBlock(rig, kAccessId));
    ASSERT_EQ(store.GetParameterValueInt(kAccessId, kept), PARAMETER_OK);
    EXPECT_EQ(kept, 0x11);
}

INSTANTIATE_TEST_SUITE_P(Levels, PositionBlocksEndToEnd, ::testing::Values(2u, 3u, 24u, 31u, 48u, 49u, 52u, 53u));

// A connect with a project over RS-232 opens the drive's access from
// level 3 and sends nothing to the access words below it; reading and
// writing the whole project leaves them alone.
TEST_P(PositionBlocksEndToEnd, AnRs232ConnectOpensTheAccessAndProjectsLeaveItAlone)
{
    const std::uint32_t level = GetParam();
    drivesim::DriveProfile profile = ProfileOfLevel(level);
    profile.fileStorageAreaSize = 0;
    profile.motionEngineStorageAreaSize = 0;
    SessionRig rig(profile);
    ASSERT_TRUE(rig.Connect());
    drivesim::DriveSimulator& sim = rig.Sim();
    sim.ClearJournal();
    ASSERT_EQ(rig.Session().ReadProjectFromDrive(), 1);
    const std::string project = rig.Folder().File("axis.kdf").string();
    ASSERT_TRUE(rig.Session().SaveProject(project, 0));
    ASSERT_EQ(rig.Session().WriteProjectToDrive(), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));

    // The settings blocks travel both ways; the live values and the access
    // words do not.
    std::set<std::uint16_t> read;
    std::set<std::uint16_t> written;
    for (const drivesim::JournalEntry& e : sim.Journal())
        (e.request.operation == drivesim::kOperationWrite ? written : read).insert(e.request.index);
    for (const DriveBlock& b : kBlocks) {
        SCOPED_TRACE(b.name);
        const drivesim::CatalogLayout* layout = drivesim::FindCatalogBlock(b.serialIndex)->LayoutAt(level);
        const bool settings = layout != nullptr && drivesim::FindCatalogBlock(b.serialIndex)->writable;
        EXPECT_EQ(read.contains(b.serialIndex), settings);
        EXPECT_EQ(written.contains(b.serialIndex), settings);
    }
    EXPECT_FALSE(read.contains(drivesim::kAccessIndex));
    EXPECT_FALSE(written.contains(drivesim::kAccessIndex));
    EXPECT_FALSE(drivesim::HoldsOpenAccess(sim));

    sim.ClearJournal();
    ASSERT_EQ(ConnectWithProject(rig.Session(), project), 1);
    ASSERT_TRUE(rig.Session().Manager().WaitForIdle(20s));
    // The write may be read back; nothing else reaches the access words.
    std::vector<Bytes> accessWrites;
    std::size_t accessRequests = 0;
    for (const drivesim::JournalEntry& e : sim.Journal()) {
        if (e.request.index != drivesim::kAccessIndex)
            continue;
        ++accessRequests;
        if (e.request.operation == drivesim::kOperationWrite)
            accessWrites.push_back(e.request.data);
    }
    if (level < 3) {
        EXPECT_EQ(accessRequests, 0u);
        EXPECT_FALSE(drivesim::HoldsOpenAccess(sim));
    } else {
        ASSERT_EQ(accessWrites.size(), 1u);
        EXPECT_EQ(accessWrites[0].size(), 2u);
        EXPECT_TRUE(drivesim::HoldsOpenAccess(sim));
    }
    // The access value never reaches a project file.
    const std::string again = rig.Folder().File("again.kdf").string();
    ASSERT_TRUE(rig.Session().SaveProject(again, 0));
    std::ifstream file(again, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Access Control"), std::string::npos);
    EXPECT_TRUE(rig.Events().Events().empty()) << rig.Events().Events().front();
}

// Values the tests of the blocks name, as they cross the wire.
TEST(PositionBlocksEndToEnd, ValuesOnTheWire)
{
    SessionRig rig(ProfileOfLevel(31));
    ASSERT_TRUE(rig.Connect());
    CDriveParameterStore& store = rig.Store();
    drivesim::DriveSimulator& sim = rig.Sim();

    // The configuration 0 offset is the custom-mode offset: a write of the
    // custom-mode id sends it at sub-index 2.
    ASSERT_EQ(store.SetParameterValueDouble(0x570009, 1.5), PARAMETER_OK);
    double offset = 0;
    ASSERT_EQ(store.GetParameterValueDouble(0x570001, offset), PARAMETER_OK);
    EXPECT_EQ(offset, 1.5);
    EXPECT_FALSE(rig.Session().IsAvailable(0x570009));
    EXPECT_TRUE(rig.Session().IsAvailable(0x570001));
    sim.ClearJournal();
    ASSERT_TRUE(WriteBlock(rig, 0x570001));
    std::vector<drivesim::JournalEntry> journal = sim.Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().request.index, 0x42);
    EXPECT_EQ(journal.front().request.data.size(), 4u);
    const Bytes image = sim.GetBlockImage(0x42).value_or(Bytes{});
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(Bytes(image.begin() + 2, image.begin() + 4), Bytes({0x00, 0x60}));

    // The live PWM values through the store's unit table: 8192 reads 100.
    sim.SetBlockImage(0x1B, {0x00, 0x20, 0x00, 0xE0});
    ASSERT_TRUE(ReadBlock(rig, CPwmAndDirectionInputValues::kBlockId));
    double duty = 0;
    ASSERT_EQ(store.GetParameterValueDouble(0x580000, duty), PARAMETER_OK);
    EXPECT_DOUBLE_EQ(duty, 100.0);
    ASSERT_EQ(store.GetParameterValueDouble(0x580001, duty), PARAMETER_OK);
    EXPECT_DOUBLE_EQ(duty, -100.0);

    // A captured value of all ones reads -1.
    sim.SetBlockImage(0x19, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0});
    ASSERT_TRUE(ReadBlock(rig, CCaptureValues::kBlockId));
    std::int32_t captured = 0;
    ASSERT_EQ(store.GetParameterValueInt(0x500000, captured), PARAMETER_OK);
    EXPECT_EQ(captured, -1);
}

// The same images over the virtual CAN bus: the drive's CANopen node
// addresses them by object and sub-index; the access words have no object.
TEST(PositionBlocksOverCan, WholeBlocksTravelByObjectAndSubIndex)
{
    CanSessionRig rig(ProfileOfLevel(53));
    ASSERT_TRUE(rig.Connect());
    std::vector<CanBlock> blocks;
    for (const DriveBlock& b : kBlocks)
        blocks.push_back({b.name, b.blockId, b.serialIndex});
    ExpectBlocksTravelWhole(rig, blocks, Pattern, false);
    // No object carries the access words on this link.
    EXPECT_FALSE(rig.Session().IsAvailable(kAccessId));
    std::uint32_t ticket = 0;
    if (rig.Session().QueueVerifiedWrite(kAccessId, &ticket)) {
        std::int32_t status = 1;
        rig.Session().WaitTicket(ticket, 20s, &status);
        EXPECT_NE(status, 1);
    }
}

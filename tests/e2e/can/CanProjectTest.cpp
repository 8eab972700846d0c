// A drive session on the virtual CAN bus against the simulated drive's
// CANopen node: the connection probe and the identity blocks come from the
// drive's own profile images, and every block of the project read that the
// drive's catalog has at its level travels by object and sub-index.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "server/blocks/WaveFormGeneratorData.h"
#include "server/link/CanInterface.h"
#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tests/e2e/session/CanSessionRig.h"
#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/CanObjectTable.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using sessionrig::CanSessionRig;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNode = 5;
constexpr std::uint32_t kRequestId = 0x600 + kNode;

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
    return bytes;
}

// SDO requests the node heard: command byte, object and sub-index.
struct SdoRequest {
    std::uint8_t command;
    std::uint16_t object;
    std::uint8_t subIndex;
};

std::vector<SdoRequest> Requests(const drivesim::CanOpenNode& node)
{
    std::vector<SdoRequest> out;
    for (const auto& frame : node.HeardFrames())
        if (frame.id == kRequestId && frame.data.size() == 8)
            out.push_back(
                {frame.data[0], static_cast<std::uint16_t>(frame.data[1] | frame.data[2] << 8), frame.data[3]});
    return out;
}

TEST(CanProjectSession, ConnectReadAndWriteTheCataloguedBlocksAndDisconnect)
{
    const drivesim::DriveProfile profile;
    const std::uint32_t level = profile.featureLevel;
    CanSessionRig rig(profile, kNode);
    // Every catalogued block the drive has at its level holds a pattern of
    // its own (a checksummed image keeps its sealed power-up form); the node
    // answers from the drive's images.
    std::uint8_t seed = 3;
    for (const drivesim::CatalogBlock& block : drivesim::BlockCatalog()) {
        const drivesim::CatalogLayout* layout = block.LayoutAt(level);
        if (layout != nullptr && !layout->checksummed)
            rig.Sim().SetBlockImage(block.serialIndex, Pattern(drivesim::ImageSize(*layout), seed += 11));
    }
    ASSERT_TRUE(rig.Connect());

    // The probe: the operational mode whole at 0x2081 sub-index 1
    // first, then the firmware text at 0x208D sub-index 1.
    const std::vector<SdoRequest> probe = Requests(rig.Node());
    ASSERT_GE(probe.size(), 2u);
    EXPECT_EQ(probe[0].command, 0x40);
    EXPECT_EQ(probe[0].object, 0x2081);
    EXPECT_EQ(probe[0].subIndex, 1);
    const auto firmwareRead = std::find_if(probe.begin(), probe.end(), [](const SdoRequest& r) {
        return r.command == 0x40 && r.object == 0x208D && r.subIndex == 1;
    });
    EXPECT_NE(firmwareRead, probe.end());
    {
        std::lock_guard guard(rig.Store().StoreLock());
        EXPECT_EQ(rig.Store().controlBoardFirmwareValues.GetFirmwareVersion(), profile.firmwareText);
    }

    // The blocks of the project read that the drive's catalog or
    // profile has, found by the object the session addresses on
    // this link.
    struct Block {
        std::uint32_t id;
        std::uint16_t serialIndex;
        bool writable;
    };
    std::vector<Block> blocks;
    for (std::uint32_t id = rig.Store().StartReadIteration(); id != 0; id = rig.Store().NextReadableBlock()) {
        // The first block comes by its read entry and again by its
        // block id; the block id stands for all of it.
        if ((id & 0x40000000) == 0)
            continue;
        const std::uint32_t object = rig.Store().GetRequestDescriptor(1, id).address;
        if (object > 0xFFFF)
            continue;
        if (const auto serialIndex = drivesim::ProfileBlockOf(static_cast<std::uint16_t>(object))) {
            blocks.push_back({id, *serialIndex, false});
            continue;
        }
        const std::optional<drivesim::CatalogBlock> entry =
            drivesim::FindCatalogObject(static_cast<std::uint16_t>(object));
        const drivesim::CatalogLayout* layout = entry ? entry->LayoutAt(level) : nullptr;
        if (layout == nullptr)
            continue;
        blocks.push_back({id, entry->serialIndex, entry->writable && !layout->checksummed});
    }
    ASSERT_GE(blocks.size(), 8u);

    rig.Node().ClearHeard();
    std::size_t written = 0;
    for (const Block& block : blocks) {
        SCOPED_TRACE(testing::Message() << std::hex << block.id);
        ASSERT_TRUE(rig.Verified(false, block.id));
        // The session keeps some values in a form of its own (a
        // fixed-point value through its scale): the drive is given
        // that form, and it comes back byte for byte.
        const Bytes held = rig.Store().GetPackedBytes(block.id);
        ASSERT_EQ(held.size(), rig.Sim().GetBlockImage(block.serialIndex)->size());
        rig.Sim().SetBlockImage(block.serialIndex, held);
        ASSERT_TRUE(rig.Verified(false, block.id));
        EXPECT_EQ(rig.Store().GetPackedBytes(block.id), held);
        if (!block.writable)
            continue;
        // Written from the session into a drive that forgot it.
        rig.Sim().SetBlockImage(block.serialIndex, Bytes(held.size(), 0));
        ASSERT_TRUE(rig.Verified(true, block.id));
        EXPECT_EQ(rig.Sim().GetBlockImage(block.serialIndex), held);
        ++written;
    }
    EXPECT_GT(written, 0u);

    // A block that travels whole goes out in segments.
    ASSERT_TRUE(rig.Verified(false, CWaveFormGeneratorData::kBlockId));
    const Bytes waveform = *rig.Sim().GetBlockImage(0xC0);
    rig.Sim().SetBlockImage(0xC0, Bytes(waveform.size(), 0));
    ASSERT_TRUE(rig.Verified(true, CWaveFormGeneratorData::kBlockId));
    EXPECT_EQ(rig.Sim().GetBlockImage(0xC0), waveform);

    // Both kinds of download went out: expedited (a field of up to
    // four bytes) and segmented (a longer field or a whole block).
    const std::vector<SdoRequest> transfers = Requests(rig.Node());
    const bool expedited =
        std::any_of(transfers.begin(), transfers.end(), [](const SdoRequest& r) { return (r.command & 0xE2) == 0x22; });
    const bool segmented =
        std::any_of(transfers.begin(), transfers.end(), [](const SdoRequest& r) { return (r.command & 0xE2) == 0x20; });
    EXPECT_TRUE(expedited);
    EXPECT_TRUE(segmented);

    EXPECT_EQ(rig.Session().Disconnect(), 1);
    EXPECT_FALSE(rig.Session().IsConnected());
}

// The project's blocks read from a drive on the bus and written back into it:
// every block the drive keeps in its catalog comes back whole and goes out whole.
TEST(CanProjectSession, TheProjectsBlocksAreReadFromTheDriveAndWrittenBack)
{
    const drivesim::DriveProfile profile;
    const std::uint32_t level = profile.featureLevel;
    CanSessionRig rig(profile, kNode);
    std::uint8_t seed = 5;
    for (const drivesim::CatalogBlock& block : drivesim::BlockCatalog()) {
        const drivesim::CatalogLayout* layout = block.LayoutAt(level);
        if (layout != nullptr && !layout->checksummed)
            rig.Sim().SetBlockImage(block.serialIndex, Pattern(drivesim::ImageSize(*layout), seed += 13));
    }
    ASSERT_TRUE(rig.Connect());

    // Every block of the project; the storage areas the session
    // reads after them travel by messages of their own.
    EXPECT_EQ(rig.Session().Manager().ReadAllBlocksFromDrive(), 1);
    EXPECT_TRUE(rig.Session().IsConnected());

    // The blocks a project read or write addresses on this link that
    // the drive keeps in its catalog at its level.
    const auto catalogued = [&](std::uint32_t id) -> std::optional<drivesim::CatalogBlock> {
        const std::uint32_t object = rig.Store().GetRequestDescriptor(1, id).address;
        std::optional<drivesim::CatalogBlock> entry;
        if ((id & 0x40000000) != 0 && object <= 0xFFFF)
            entry = drivesim::FindCatalogObject(static_cast<std::uint16_t>(object));
        if (entry && entry->LayoutAt(level) == nullptr)
            entry.reset();
        return entry;
    };
    // Each came whole: the session holds as many bytes as the drive.
    // Some values it keeps in a form of its own (a fixed-point value
    // through its scale, a word above its range): given that form,
    // the drive's blocks come back byte for byte in a second read.
    std::size_t compared = 0;
    for (std::uint32_t id = rig.Store().StartReadIteration(); id != 0; id = rig.Store().NextReadableBlock()) {
        if (const auto entry = catalogued(id)) {
            SCOPED_TRACE(testing::Message() << std::hex << id);
            const Bytes held = rig.Store().GetPackedBytes(id);
            EXPECT_EQ(held.size(), rig.Sim().GetBlockImage(entry->serialIndex)->size());
            if (!entry->LayoutAt(level)->checksummed)
                rig.Sim().SetBlockImage(entry->serialIndex, held);
            ++compared;
        }
    }
    EXPECT_GE(compared, 8u);
    EXPECT_EQ(rig.Session().Manager().ReadAllBlocksFromDrive(), 1);
    for (std::uint32_t id = rig.Store().StartReadIteration(); id != 0; id = rig.Store().NextReadableBlock()) {
        if (const auto entry = catalogued(id)) {
            EXPECT_EQ(rig.Store().GetPackedBytes(id), rig.Sim().GetBlockImage(entry->serialIndex)) << std::hex << id;
        }
    }

    // Written back whole into a drive that forgot its blocks: the
    // drive then holds what the session holds.
    std::vector<std::pair<std::uint32_t, std::uint16_t>> written;
    for (std::uint32_t id = rig.Store().StartWriteIteration(); id != 0; id = rig.Store().NextWritableBlock()) {
        const auto entry = catalogued(id);
        if (!entry || entry->LayoutAt(level)->checksummed)
            continue;
        written.emplace_back(id, entry->serialIndex);
        rig.Sim().SetBlockImage(entry->serialIndex, Bytes(rig.Sim().GetBlockImage(entry->serialIndex)->size(), 0));
    }
    EXPECT_GE(written.size(), 5u);
    EXPECT_EQ(rig.Session().Manager().WriteProjectBlocks(false, profile.firmwareText), 1);
    for (const auto& [id, serialIndex] : written)
        EXPECT_EQ(rig.Sim().GetBlockImage(serialIndex), rig.Store().GetPackedBytes(id)) << std::hex << id;
    EXPECT_EQ(rig.Session().Disconnect(), 1);
}

// A checksummed block leaves the drive sealed whatever its stored CRC word
// holds: the bytes it sends, read field by field or whole, check to 0.
TEST(CanProjectSession, AChecksummedBlockLeavesTheDriveSealed)
{
    std::optional<drivesim::CatalogBlock> checked;
    const drivesim::CatalogLayout* layout = nullptr;
    for (const drivesim::CatalogBlock& block : drivesim::BlockCatalog())
        for (const drivesim::CatalogLayout& candidate : block.layouts)
            if (!checked && candidate.checksummed && block.object != 0) {
                checked = block;
                layout = &checked->layouts[static_cast<std::size_t>(&candidate - block.layouts.data())];
            }
    if (!checked)
        GTEST_SKIP() << "the drive's catalog has no checksummed block";
    const std::uint32_t level = layout->fromLevel;

    enginerig::TempFolder folder;
    qvx::can::SetVirtualCanFolder(folder.Prefix() + "can");
    {
        // The catalog of that level alone (a firmware of no family), and
        // the block the test lays out.
        drivesim::DriveProfile profile;
        profile.featureLevel = level;
        profile.familyLevel = 0;
        drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
        drivesim::DriveSimulator& sim = drive.Sim();
        const std::size_t size = drivesim::ImageSize(*layout);
        ASSERT_GE(size, 2u);
        Bytes image = Pattern(size, 9);
        sim.SetBlockImage(checked->serialIndex, image);
        ASSERT_NE(drivesim::SimCrc()(image.data(), image.size()), 0);
        drivesim::CanOpenNode* started = drive.StartCan(0, canBITRATE_1M, kNode);
        ASSERT_NE(started, nullptr);
        drivesim::CanOpenNode& node = *started;
        {
            CCanInterface transport;
            ASSERT_EQ(transport.SetComPort("0"), INTERFACE_OK);
            ASSERT_EQ(transport.SetBaudRate(1000000), INTERFACE_OK);
            ASSERT_EQ(transport.InitializeComPort(), INTERFACE_OK);
            const auto upload = [&](std::uint8_t sub, std::size_t bytes, Bytes* out) {
                Bytes buffer(std::max<std::size_t>(bytes, 5) + 8, 0);
                const Bytes header = {kNode, 0, static_cast<std::uint8_t>(checked->object),
                                      static_cast<std::uint8_t>(checked->object >> 8), sub};
                std::copy(header.begin(), header.end(), buffer.begin());
                std::int32_t count = -1;
                const std::int32_t code = transport.GetByteArray(
                    static_cast<std::int32_t>(bytes), &count, buffer.data(), static_cast<std::int32_t>(buffer.size()));
                out->insert(out->end(), buffer.begin(), buffer.begin() + std::max(count, 0));
                return code;
            };
            Bytes received;
            if (drivesim::TravelsWhole(checked->object)) {
                ASSERT_EQ(upload(1, size, &received), INTERFACE_OK);
            } else {
                for (std::uint8_t sub = 1; sub <= layout->fieldBytes.size(); ++sub)
                    ASSERT_EQ(upload(sub, layout->fieldBytes[sub - 1], &received), INTERFACE_OK) << int(sub);
            }
            ASSERT_EQ(received.size(), size);
            EXPECT_EQ(Bytes(received.begin(), received.end() - 2), Bytes(image.begin(), image.end() - 2));
            EXPECT_EQ(drivesim::SimCrc()(received.data(), received.size()), 0);
            transport.CloseComPort();
        }
        node.Stop();
    }
    qvx::can::SetVirtualCanFolder("");
}

}  // namespace

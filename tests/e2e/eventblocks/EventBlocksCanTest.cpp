// The five event-handling blocks over a CAN link: the simulated drive's
// CANopen node addresses the same images by object and sub-index, and a
// whole-block read and write through the drive-access object carry every
// member at its place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/blocks/FaultElapsedTimeData.h"
#include "server/blocks/FaultHandlerDelayParamData.h"
#include "server/blocks/FaultHandlerParamData.h"
#include "server/blocks/FaultRecoveryTimeData.h"
#include "server/blocks/FaultRetryParamData.h"
#include "server/session/Pellix.h"
#include "tests/server/blocks/CanLinkLevels.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using drivesim::CanOpenNode;
using qvx::com::CreateComObject;
using Bytes = std::vector<std::uint8_t>;

// Gives exactly `size` bytes: shorter text is filled up with zeros, longer text is cut with no
// terminator left.
Bytes Text(const std::string& text, std::size_t size)
{
    Bytes bytes(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), bytes.begin());
    return bytes;
}

// Lays the words out as a drive image, low byte first: 1001 (0x03E9) becomes E9 03.
Bytes Words(const std::vector<std::uint16_t>& words)
{
    Bytes image;
    for (std::uint16_t w : words) {
        image.push_back(static_cast<std::uint8_t>(w & 0xFF));
        image.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return image;
}

// In the table below, the object is always 0x2000 plus the serial index. The serial index finds
// the image in the simulator, the object finds it on the CAN node.
struct CanBlock {
    std::uint32_t blockId;
    std::uint16_t serialIndex;
    std::uint16_t object;
    std::unique_ptr<CParameterData> (*make)();
};

// Returning the base class gives every instantiation the one signature that CanBlock::make can
// point to. Each call makes a new block owned by the caller.
template <class Block>
std::unique_ptr<CParameterData> MakeBlock()
{
    return std::make_unique<Block>();
}

class EventBlocksCan : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-eventcan-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        qvx::can::SetVirtualCanFolder(folder_ + "/can");
    }
    void TearDown() override
    {
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string folder_;
};

TEST_F(EventBlocksCan, WholeBlocksTravelByObjectAndSubIndex)
{
    const CanBlock blocks[] = {
        {0x40350000, 0x64, 0x2064, &MakeBlock<CFaultHandlerDelayParamData>},
        {0x40280000, 0x65, 0x2065, &MakeBlock<CFaultHandlerParamData>},
        {0x40300000, 0x66, 0x2066, &MakeBlock<CFaultRecoveryTimeData>},
        {0x40310000, 0x67, 0x2067, &MakeBlock<CFaultElapsedTimeData>},
        {0x402B0000, 0x68, 0x2068, &MakeBlock<CFaultRetryParamData>},
    };
    drivesim::DriveProfile profile;  // the newest firmware
    // The profile's images alone: the tests look at the event blocks.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
    drivesim::DriveSimulator& sim = drive.Sim();
    // Node address 5, channel 0 and 1 Mbit/s have to agree with SetDriveAddress, SetComPort and
    // SetBaudRate below, or the session does not find the node.
    CanOpenNode& node = *drive.MakeCan(5);
    node.SetObject(0x2081, 1, {2, 0, 0, 0, 0, 0});
    node.SetObject(0x208D, 1, Text(profile.firmwareText, 32));
    ASSERT_TRUE(node.Start(0, canBITRATE_1M));

    CComPtr<IPellix> pellix;
    ASSERT_EQ(CreateComObject<CPellix>(&pellix), S_OK);
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(CAN_KVASER, &error), S_OK);
    CComBSTR port(u"0");
    ASSERT_EQ(pellix->SetComPort(port.m_str, &error), S_OK);
    CComBSTR rate(u"1000000");
    ASSERT_EQ(pellix->SetBaudRate(rate.m_str, &error), S_OK);
    ASSERT_EQ(pellix->InitComPort(&error), S_OK);
    ASSERT_EQ(pellix->SetDriveAddress(5), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG connected = 0;
    pellix->GetConnectionStatus(&connected);
    ASSERT_EQ(connected, 1);

    // Queues one whole-block request, waits for its outcome and returns the message status, which
    // callers expect to be 1. The checks inside are EXPECT because a fatal ASSERT cannot be used
    // in a lambda that returns a value.
    const auto verified = [&](std::uint32_t code, bool write) {
        ULONG handle = 0;
        LONG queued = 0;
        if (write) {
            EXPECT_EQ(pellix->WriteParameterVerifiedToDrive(code, &handle, &queued), S_OK);
        } else {
            EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued), S_OK);
        }
        EXPECT_EQ(queued, 1);
        ULONG status = 0;
        ULONG sent = 0;
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        EXPECT_EQ(sent, 1u);
        return status;
    };

    // Gives each block its own thousands: the first is filled with 1001, 1002 and so on, the
    // second with 2001, so a value from the wrong block or row shows.
    std::uint16_t seed = 1;
    for (const CanBlock& b : blocks) {
        SCOPED_TRACE(b.object);
        // Where the server puts each member on a CAN link of this drive.
        std::unique_ptr<CParameterData> layout = b.make();
        // This block stands apart from the session. It only supplies the CAN addresses and
        // sub-indexes the members have at the profile's feature level.
        ASSERT_NE(ApplyFirmwareLevelOverCan(*layout, profile.featureLevel), 0u);
        // Entries with address 0 are left out. The indexing by `sub - 1` further down relies on
        // the sub-indexes running from 1 to `fields` without a gap.
        std::map<std::uint32_t, std::uint32_t> ids;  // by sub-index
        for (const auto& [id, entry] : layout->Entries())
            if (entry.address != 0) {
                EXPECT_EQ(entry.address, b.object);
                ids[entry.subIndex] = id;
            }
        const std::size_t fields = ids.size();
        // Each field is one 16-bit word. A block the simulator lacks counts as empty and fails
        // here too.
        ASSERT_EQ(sim.GetBlockImage(b.serialIndex).value_or(Bytes{}).size(), 2 * fields);

        // Inside the loop this name hides the simulated drive declared above, which is still
        // reached through `sim` and `node`.
        std::vector<std::uint16_t> drive(fields);
        for (std::size_t i = 0; i < fields; ++i)
            drive[i] = static_cast<std::uint16_t>(seed * 1000 + i + 1);
        ++seed;
        // Set after the connection is up, so the read below has to fetch these values from the
        // drive.
        sim.SetBlockImage(b.serialIndex, Words(drive));
        // The node answers sub-index s with field s of the image.
        EXPECT_EQ(node.GetObject(b.object, 3), Words({drive[2]}));
        ASSERT_EQ(verified(b.blockId, false), 1u);
        PARAMETER_ERRORS perror{};
        for (const auto& [sub, id] : ids) {
            // No unsigned 16-bit field can equal -1, so a member that is never filled in fails the
            // comparison.
            LONG value = -1;
            pellix->GetParameterValueInt(id, &value, &perror);
            EXPECT_EQ(value, drive[sub - 1]) << std::hex << id;
        }

        std::vector<std::uint16_t> members(fields);
        for (const auto& [sub, id] : ids) {
            // 50005 for sub-index 1, 50010 for 2: above 32767, so a signed reading would show, and
            // far from the values just read.
            members[sub - 1] = static_cast<std::uint16_t>(50000 + 5 * sub);
            ASSERT_EQ(pellix->SetParameterValueInt(id, members[sub - 1], &perror), S_OK);
        }
        ASSERT_EQ(verified(b.blockId, true), 1u);
        // The write went out by object and sub-index, yet it must appear in the image the
        // simulator keeps under the serial index.
        EXPECT_EQ(sim.GetBlockImage(b.serialIndex), Words(members));
    }
    // The session is let go while its node still runs, and only then is the node stopped.
    pellix.Release();
    node.Stop();
}

}  // namespace

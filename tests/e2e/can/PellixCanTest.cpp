/*
 * Drives the server's COM object over a virtual CAN bus against simulated CANopen nodes and checks
 * both what the caller gets back and what the nodes heard. A test starts its nodes on channel 0,
 * opens the object on the same channel and bit rate, sets the node address and probes for a
 * connection; the raw-frame test needs neither address nor probe. Values set through the object
 * stay in its store until a write sends them, and reads from the drive refresh that store. The
 * fixture gives each test its own registry and bus folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/session/Pellix.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using drivesim::CanOpenNode;
using qvx::com::CreateComObject;
using Bytes = std::vector<std::uint8_t>;

// Builds a fixed-width text field: a shorter text is padded with zeros, a longer one is cut.
// "SSL300EE 2.6" in 32 bytes is 12 characters and 20 zeros.
Bytes Text(const std::string& text, std::size_t size)
{
    Bytes bytes(size, 0);
    // The smaller of the two lengths keeps the copy inside the field. A text that fills the field
    // leaves no closing zero.
    std::copy_n(text.begin(), std::min(text.size(), size), bytes.begin());
    return bytes;
}

// The registry variable and the bus folder apply to the whole process, so they are set before each
// test and undone after it.
class PellixCanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's final name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qvx-pellixcan-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/registry");
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        // Set before a test body starts a node or opens a port, so that both ends meet in the same
        // folder.
        qvx::can::SetVirtualCanFolder(folder_ + "/can");
    }
    void TearDown() override
    {
        qvx::can::SetVirtualCanFolder("");
        ::unsetenv("QVX_REGISTRY_DIR");
        // With an error code the removal reports a failure here instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A drive-access object on a CAN link at 1 Mbit/s, port open.
    CComPtr<IPellix> OpenOnCan()
    {
        CComPtr<IPellix> pellix;
        EXPECT_EQ(CreateComObject<CPellix>(&pellix), S_OK);
        // Starts at a value other than INTERFACE_OK, so a call that leaves it untouched cannot
        // pass for a success.
        PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
        EXPECT_EQ(pellix->SetDriveCommunicationInterface(CAN_KVASER, &error), S_OK);
        EXPECT_EQ(error, INTERFACE_OK);
        CComBSTR port(u"0");
        EXPECT_EQ(pellix->SetComPort(port.m_str, &error), S_OK);
        CComBSTR rate(u"1000000");
        EXPECT_EQ(pellix->SetBaudRate(rate.m_str, &error), S_OK);
        // Comes last because it opens the port with the interface, channel and rate given above.
        EXPECT_EQ(pellix->InitComPort(&error), S_OK);
        EXPECT_EQ(error, INTERFACE_OK);
        // The checks above are EXPECTs, as gtest's fatal ASSERTs need a function returning void.
        // After a failure the caller still gets the object and goes on.
        return pellix;
    }

    // A node with the objects the connection probe reads, of a firmware
    // whose family level has the commands block's layout A.
    static void GiveIdentity(CanOpenNode& node, std::uint8_t mode, const char* firmware = "SSL300EE 2.6")
    {
        // The first byte is the mode, which the two-session test reads back as parameter 0x200000
        // to tell the nodes apart.
        node.SetObject(0x2081, 1, {mode, 0, 0, 0, 0, 0});
        node.SetObject(0x208D, 1, Text(firmware, 32));
    }

    std::string folder_;
};

TEST_F(PellixCanTest, RawFramesGoOutAndComeInWithinTheCallersRoom)
{
    CanOpenNode node(nullptr, 5, 1);
    ASSERT_TRUE(node.Start(0, canBITRATE_1M));
    CComPtr<IPellix> pellix = OpenOnCan();

    // The first two bytes are the identifier, low byte first: 0x23 and 0x01 make 0x123. The other
    // two are the frame's data.
    BYTE out[4] = {0x23, 0x01, 0xAB, 0xCD};
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->WriteByteArray(4, out, &error), S_OK);
    EXPECT_EQ(error, INTERFACE_OK);
    ASSERT_TRUE(node.WaitForHeard(1, 5s));
    EXPECT_EQ(node.HeardFrames().front().id, 0x123u);
    EXPECT_EQ(node.HeardFrames().front().data, (Bytes{0xAB, 0xCD}));

    ASSERT_TRUE(node.SendFrame(0x1A0, {1, 2, 3, 4, 5, 6, 7, 8}));
    BYTE in[16];
    // The filler shows afterwards which bytes the read has touched.
    std::fill(std::begin(in), std::end(in), 0xEE);
    // On entry the first two bytes name the identifier to read: 0xA0 and 0x01 make 0x1A0.
    in[0] = 0xA0;
    in[1] = 0x01;
    LONG read = -1;
    // Room for 6 bytes leaves 4 after the identifier, too few for 8 data bytes. The call itself
    // still returns S_OK, and the refusal comes through the error argument.
    ASSERT_EQ(pellix->ReadByteArray(6, &read, in, &error), S_OK);
    EXPECT_EQ(error, RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(in[6], 0xEE);
    // A second frame is sent so that the next read does not depend on whether the refused one is
    // still there.
    ASSERT_TRUE(node.SendFrame(0x1A0, {1, 2, 3, 4, 5, 6, 7, 8}));
    // 2 identifier bytes and 8 data bytes just fit into 10. The count covers the data alone, so
    // the last data byte is at index 9 and index 10 keeps its filler.
    ASSERT_EQ(pellix->ReadByteArray(10, &read, in, &error), S_OK);
    EXPECT_EQ(error, INTERFACE_OK);
    EXPECT_EQ(read, 8);
    EXPECT_EQ(in[9], 8);
    EXPECT_EQ(in[10], 0xEE);
    EXPECT_EQ(pellix->ReadByteArray(4, nullptr, in, &error), E_POINTER);
    node.Stop();
}

TEST_F(PellixCanTest, TwoSessionsReachTheirOwnNodes)
{
    CanOpenNode five(nullptr, 5, 1);
    CanOpenNode six(nullptr, 6, 1);
    // The two modes differ, so a session that reached the other's node would read the wrong value.
    GiveIdentity(five, 2);
    GiveIdentity(six, 1);
    ASSERT_TRUE(five.Start(0, canBITRATE_1M));
    ASSERT_TRUE(six.Start(0, canBITRATE_1M));

    CComPtr<IPellix> first = OpenOnCan();
    CComPtr<IPellix> second = OpenOnCan();
    ASSERT_EQ(first->SetDriveAddress(5), S_OK);
    // 0x106 is 0x100 + 6, so node 6 is addressed.
    ASSERT_EQ(second->SetDriveAddress(0x106), S_OK);  // the low byte
    LONG address = 0;
    second->GetDriveAddress(&address);
    EXPECT_EQ(address, 6);

    ASSERT_EQ(first->AttemptToConnect(), S_OK);
    ASSERT_EQ(second->AttemptToConnect(), S_OK);
    LONG status = 0;
    first->GetConnectionStatus(&status);
    EXPECT_EQ(status, 1);
    second->GetConnectionStatus(&status);
    EXPECT_EQ(status, 1);

    LONG mode = -1;
    PARAMETER_ERRORS perror{};
    first->GetParameterValueInt(0x200000, &mode, &perror);
    EXPECT_EQ(mode, 2);
    second->GetParameterValueInt(0x200000, &mode, &perror);
    EXPECT_EQ(mode, 1);
    // Each node was asked on its own identifier only.
    for (const auto& frame : five.HeardFrames())
        EXPECT_TRUE(frame.id == 0x605 || frame.id == 0x606 || frame.id == 0x585 || frame.id == 0x586) << frame.id;
    // In CANopen, 0x600 plus the node id carries a request and 0x580 plus the node id its answer.
    // A node hears the whole bus, which is why the check above admits the identifiers of both
    // nodes.
    std::size_t toFive = 0;
    for (const auto& frame : five.HeardFrames())
        toFive += frame.id == 0x605 ? 1 : 0;
    std::size_t toSix = 0;
    for (const auto& frame : six.HeardFrames())
        toSix += frame.id == 0x606 ? 1 : 0;
    EXPECT_GT(toFive, 0u);
    EXPECT_GT(toSix, 0u);
    // The sessions end first, while their nodes can still answer.
    first.Release();
    second.Release();
    five.Stop();
    six.Stop();
}

TEST_F(PellixCanTest, NetworkCommandsGoToTheNodeAndTheSerialThreadServesAgainAfterwards)
{
    CanOpenNode node(nullptr, 5, 1);
    GiveIdentity(node, 2);
    ASSERT_TRUE(node.Start(0, canBITRATE_1M));
    CComPtr<IPellix> pellix = OpenOnCan();
    ASSERT_EQ(pellix->SetDriveAddress(5), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG status = 0;
    pellix->GetConnectionStatus(&status);
    ASSERT_EQ(status, 1);

    // The commands block's network command, through the store and the CAN thread.
    PARAMETER_ERRORS perror{};
    // This changes the stored value only; the frame goes out with the write below.
    ASSERT_EQ(pellix->SetParameterValueInt(0x4D000B, 128, &perror), S_OK);
    // Forgets the frames of the connection, so that what is searched below was heard after this
    // point.
    node.ClearHeard();
    LONG result = 0;
    ASSERT_EQ(pellix->WriteParameterToDrive(0x4D000B, &result), S_OK);
    EXPECT_EQ(result, 1);
    // Reads of the connection may still be on the bus; the command is the one frame on identifier 0.
    std::vector<drivesim::CanFrameRecord> commands;
    // Waits for one more frame each round and then searches the whole record again. It ends once a
    // command is found, or when no further frame arrives within 5 s, which leaves the list empty
    // and fails the next check.
    for (std::size_t heard = 1; commands.empty() && node.WaitForHeard(heard, 5s); ++heard)
        for (const auto& frame : node.HeardFrames())
            if (frame.id == 0)
                commands.push_back(frame);
    ASSERT_EQ(commands.size(), 1u);
    // 128 is 0x80, the CANopen command to enter the pre-operational state, and the second byte is
    // the node it is meant for.
    EXPECT_EQ(commands.front().data, (Bytes{0x80, 5}));

    // Back on RS-232 the serial thread serves a simulated drive on a pty.
    drivesim::DriveProfile profile;
    // The profile's images alone: the server only connects.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
    drivesim::DriveSimulator& sim = drive.Sim();
    const std::string pty = sim.StartPty();
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->SetDriveCommunicationInterface(RS_232, &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    std::u16string port(pty.begin(), pty.end());
    CComBSTR portText(port.c_str());
    ASSERT_EQ(pellix->SetComPort(portText.m_str, &error), S_OK);
    ASSERT_EQ(error, INTERFACE_OK);
    // A probe waits 220 ms for its answer; a loaded machine can keep the
    // simulated drive's thread from answering that soon, so a user's few
    // tries are given.
    for (int probe = 0; probe < 3 && (probe == 0 || status != 1); ++probe) {
        // The status is still 1 from the CAN connection, so the loop's test for probe 0 is what
        // forces a first probe over the serial line.
        ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
        pellix->GetConnectionStatus(&status);
    }
    EXPECT_EQ(status, 1);
    // Proves that the simulated serial drive answered, so the status is not just a leftover of the
    // CAN link.
    EXPECT_GT(sim.Stats().answers, 0u);
    pellix.Release();
    sim.Stop();
    node.Stop();
}

TEST_F(PellixCanTest, ABlockReadAndWrittenFieldByFieldAgreesWithTheDrivesDictionary)
{
    // The position loop block of a level-54 drive, found by its object in the drive's catalog.
    drivesim::DriveProfile profile;
    // The profile's images alone: the test writes the block it reads.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
    drivesim::DriveSimulator& sim = drive.Sim();
    // A copy, so that it can be compared with the drive's image after the write.
    Bytes image = *sim.GetBlockImage(0x38);
    ASSERT_GE(image.size(), 4u);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i + 1);
    sim.SetBlockImage(0x38, image);
    // The node is made but not yet started, so its identity is in place before the server can ask
    // for it.
    CanOpenNode& node = *drive.MakeCan(5);
    // Uses the profile's own firmware text, so that the server picks its layouts for the same
    // firmware the simulated drive stands for.
    GiveIdentity(node, 2, profile.firmwareText.c_str());
    ASSERT_TRUE(node.Start(0, canBITRATE_1M));
    CComPtr<IPellix> pellix = OpenOnCan();
    ASSERT_EQ(pellix->SetDriveAddress(5), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG connected = 0;
    pellix->GetConnectionStatus(&connected);
    ASSERT_EQ(connected, 1);

    // Runs one transfer of the whole block from start to end: it queues the request, waits on the
    // handle it got and returns the final status, where 1 means success. The single values are
    // then fetched from the store under their own codes.
    const auto verified = [&](bool write) {
        ULONG handle = 0;
        LONG queued = 0;
        if (write)
            EXPECT_EQ(pellix->WriteParameterVerifiedToDrive(0x40010000, &handle, &queued), S_OK);
        else
            EXPECT_EQ(pellix->ReadParameterVerifiedFromDrive(0x40010000, &handle, &queued), S_OK);
        EXPECT_EQ(queued, 1);
        ULONG status = 0;
        ULONG sent = 0;
        EXPECT_EQ(pellix->MessageVerifiedSentStatus(handle, &status, 20000, &sent), S_OK);
        EXPECT_EQ(sent, 1u);
        return status;
    };
    ASSERT_EQ(verified(false), 1u);
    // Sub-index 6, the 16-bit feedback direction at byte 20 of the drive's image.
    PARAMETER_ERRORS perror{};
    LONG direction = 0;
    ASSERT_EQ(pellix->GetParameterValueInt(0x10005, &direction, &perror), S_OK);
    // Byte i holds i + 1, so bytes 20 and 21 are 21 and 22, and the value is 21 + 22 * 256 = 5653.
    EXPECT_EQ(direction, image[20] | image[21] << 8);
    // Sub-index 1, the first gain, comes back as it was written.
    DOUBLE gain = 0;
    ASSERT_EQ(pellix->GetParameterValueDouble(0x10000, &gain, &perror), S_OK);
    ASSERT_EQ(perror, PARAMETER_OK);
    // A gain of zero would stay zero when doubled, and the write check below could not see a
    // change.
    EXPECT_NE(gain, 0.0);

    ASSERT_EQ(pellix->SetParameterValueDouble(0x10000, gain * 2, &perror), S_OK);
    ASSERT_EQ(verified(true), 1u);
    const Bytes written = *sim.GetBlockImage(0x38);
    ASSERT_EQ(written.size(), image.size());
    // The gain fills the first four bytes, so a difference there shows that the write reached the
    // drive.
    EXPECT_NE(Bytes(written.begin(), written.begin() + 4), Bytes(image.begin(), image.begin() + 4));
    // Overwrites the stored value without sending it, so the doubled gain can only come back from
    // the drive.
    ASSERT_EQ(pellix->SetParameterValueDouble(0x10000, 0.0, &perror), S_OK);
    ASSERT_EQ(verified(false), 1u);
    DOUBLE again = 0;
    pellix->GetParameterValueDouble(0x10000, &again, &perror);
    EXPECT_DOUBLE_EQ(again, gain * 2);
    pellix.Release();
    node.Stop();
}

}  // namespace

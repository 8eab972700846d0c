/*
 * Tests the CAN transport from both ends: the code it returns to its caller and the exact frames
 * it puts on a virtual bus. In the main fixture a simulated CANopen node answers requests while a
 * separate listener records the traffic, so a test can compare a message with its frames and with
 * the objects stored in the node. Faults queued in the node alter its coming answers one after the
 * other, so they must be queued before the request they are meant for. A second fixture works
 * without a node, in a temporary folder, and checks what a failed open writes to the log.
 */
#include "server/link/CanInterface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "tests/server/link_can/CanBusFixture.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

using drivesim::CanFault;
using drivesim::CanFaultKind;
using drivesim::CanOpenNode;

// The node number shows in the identifiers: requests to it go out on 0x600 + 5 = 0x605, and its
// boot-up frame comes on 0x705.
constexpr std::uint8_t kNode = 5;

std::vector<std::uint8_t> Message(std::uint16_t node, std::uint16_t index, std::uint8_t sub,
                                  std::vector<std::uint8_t> data = {})
{
    // Node and index go low byte first. Message(5, 0x6040, 0, {0x0F, 0x01}) gives 05 00 40 60 00
    // 0F 01, so the data starts at byte 5.
    std::vector<std::uint8_t> m = {static_cast<std::uint8_t>(node), static_cast<std::uint8_t>(node >> 8),
                                   static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), sub};
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

// Rising values make a lost, repeated or swapped segment visible, which equal bytes would hide.
// Values wrap after 0xFF.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

class CanInterfaceTest : public CanBusFixture {
protected:
    void SetUp() override
    {
        // The base class must go first, because it chooses the folder of the virtual bus that the
        // node and the listener then join.
        CanBusFixture::SetUp();
        node_.SetObject(0x6040, 0, {0, 0});
        // Twelve bytes do not fit into one frame, so writing this object takes a segmented
        // transfer, while the two-byte object above takes a single frame.
        node_.SetObject(0x2000, 1, std::vector<std::uint8_t>(12, 0));
        node_.SetObject(0x3000, 1, Bytes(4, 0x10));
        node_.SetObject(0x3001, 1, Bytes(10, 0x20));
        ASSERT_TRUE(node_.Start(0, canBITRATE_1M));
        Listen();
    }
    void TearDown() override
    {
        // The transport and the node leave the bus before the base class closes the listener and
        // deletes the bus folder.
        transport_.CloseComPort();
        node_.Stop();
        CanBusFixture::TearDown();
    }

    // The rate is stored first and takes effect when the channel opens. The default matches the
    // node and the listener, and a different rate cuts the transport off from both.
    void Open(std::int32_t rate = 1000000)
    {
        ASSERT_EQ(transport_.SetBaudRate(rate), INTERFACE_OK);
        ASSERT_EQ(transport_.InitializeComPort(), INTERFACE_OK);
    }

    std::int32_t Send(const std::vector<std::uint8_t>& m)
    {
        return transport_.SendByteArray(static_cast<std::int32_t>(m.size()), m.data());
    }

    // An upload of `expected` bytes; the count and the bytes read.
    std::int32_t Upload(std::uint16_t index, std::uint8_t sub, std::int32_t expected, std::vector<std::uint8_t>* out)
    {
        // The buffer serves both ways: it carries the five header bytes in, and the data read
        // overwrites them from the start.
        std::vector<std::uint8_t> buffer(64, 0);
        const std::vector<std::uint8_t> header = Message(kNode, index, sub);
        std::copy(header.begin(), header.end(), buffer.begin());
        std::int32_t count = -1;
        const std::int32_t code =
            transport_.GetByteArray(expected, &count, buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // Also done after a failure, so a test can see how many bytes a broken upload reports. The
        // lower bound of 0 covers a count that is still -1.
        out->assign(buffer.begin(), buffer.begin() + std::max(count, 0));
        return code;
    }

    CanOpenNode node_{nullptr, kNode, 1};
    CCanInterface transport_;
};

TEST_F(CanInterfaceTest, DownloadsGoOutAsTheirSdoFramesByteForByte)
{
    Open();
    ASSERT_EQ(Send(Message(kNode, 0x6040, 0, {0x0F, 0x01})), INTERFACE_OK);
    // The node number has moved into the identifier. The rest is the command, the index low byte
    // first, the subindex and the data, filled up with zeros to eight bytes.
    EXPECT_EQ(HeardOn(0x605), (std::vector<BusFrame>{{0x605, {0x22, 0x40, 0x60, 0x00, 0x0F, 0x01, 0x00, 0x00}}}));
    EXPECT_EQ(node_.GetObject(0x6040, 0), (std::vector<std::uint8_t>{0x0F, 0x01}));

    const std::vector<std::uint8_t> data = Bytes(12, 0xA0);
    ASSERT_EQ(Send(Message(kNode, 0x2000, 1, data)), INTERFACE_OK);
    // Twelve bytes travel as 7 + 5. The command 0x11 combines the toggle bit 0x10, which changes
    // with each segment, and 0x01 for the last one.
    const std::vector<BusFrame> expected = {
        {0x605, {0x20, 0x00, 0x20, 0x01, 0, 0, 0, 0}},
        {0x605, {0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}},
        // The last segment's bytes after its five keep the previous segment's.
        {0x605, {0x11, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xA5, 0xA6}},
    };
    EXPECT_EQ(HeardOn(0x605), expected);
    // The two segments carry 14 bytes between them, and the two left over from the first must not
    // end up in the object.
    EXPECT_EQ(node_.GetObject(0x2000, 1), data);
}

TEST_F(CanInterfaceTest, AbortsOfADownloadAnswerTheirCodes)
{
    Open();
    // Abort code 0x08000022 has a result of its own and the other codes share the general one. Two
    // bytes test the abort of a single-frame download, twelve that of a segmented one.
    const struct {
        std::uint32_t abort;
        std::size_t bytes;
        std::int32_t code;
    } cases[] = {
        {0x08000022, 2, SET_TIMEOUT_FAILED},
        {0x06020000, 2, WRITE_MESSAGE_FAILED},
        {0x08000022, 12, SET_TIMEOUT_FAILED},
        {0x06090011, 12, WRITE_MESSAGE_FAILED},
    };
    for (const auto& c : cases) {
        node_.QueueFault({CanFaultKind::Abort, c.abort});
        EXPECT_EQ(Send(Message(kNode, c.bytes == 2 ? 0x6040 : 0x2000, c.bytes == 2 ? 0 : 1, Bytes(c.bytes, 1))), c.code)
            << std::hex << c.abort;
    }
    // No answer at all.
    node_.QueueFault({CanFaultKind::NoAnswer});
    EXPECT_EQ(Send(Message(kNode, 0x6040, 0, {1, 2})), WRITE_MESSAGE_FAILED);
    // An object the node lacks.
    EXPECT_EQ(Send(Message(kNode, 0x6FFF, 0, {1, 2})), WRITE_MESSAGE_FAILED);
}

TEST_F(CanInterfaceTest, UploadsTakeWhatTheirAnswersCarry)
{
    Open();
    std::vector<std::uint8_t> got;
    EXPECT_EQ(Upload(0x3000, 1, 4, &got), INTERFACE_OK);
    EXPECT_EQ(got, Bytes(4, 0x10));
    EXPECT_EQ(HeardOn(0x605), (std::vector<BusFrame>{{0x605, {0x40, 0x00, 0x30, 0x01, 0, 0, 0, 0}}}));

    // A three-byte expedited answer is not taken: the transport reads on and fails.
    node_.QueueFault({CanFaultKind::OtherCommand, 0x47});
    EXPECT_EQ(Upload(0x3000, 1, 4, &got), READ_MESSAGE_FAILED);
    // Empties the listener of the failed upload's frames, so that the three requests counted below
    // belong to the next upload alone.
    Heard();

    EXPECT_EQ(Upload(0x3001, 1, 10, &got), INTERFACE_OK);
    EXPECT_EQ(got, Bytes(10, 0x20));
    // Initiate, then two segments with alternating toggles.
    const std::vector<BusFrame> requests = HeardOn(0x605);
    ASSERT_EQ(requests.size(), 3u);
    // The segment requests differ in the toggle bit: 0x60 has it clear, 0x70 is 0x60 + 0x10.
    EXPECT_EQ(requests[1].data[0], 0x60);
    EXPECT_EQ(requests[2].data[0], 0x70);

    // The second segment carries two bytes instead of three.
    node_.QueueFault({CanFaultKind::LateAnswer, 0});
    // Each answer uses up one queued fault. The two delays of 0 leave the initiate answer and the
    // first segment as they are, so the changed length hits the second segment, and 7 + 2 = 9
    // bytes arrive.
    node_.QueueFault({CanFaultKind::LateAnswer, 0});
    node_.QueueFault({CanFaultKind::DataLength, 3});
    EXPECT_EQ(Upload(0x3001, 1, 10, &got), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(got.size(), 9u);

    node_.QueueFault({CanFaultKind::Abort, 0x06020000});
    EXPECT_EQ(Upload(0x3001, 1, 10, &got), READ_MESSAGE_FAILED);
    EXPECT_EQ(Upload(0x3002, 1, 4, &got), READ_MESSAGE_FAILED);
}

// A drive that answers a request after its time-out has passed: the late
// answer reaches the next upload, which passes it over instead of taking it
// for its own initiate answer (every segment's data would then be the one
// before it).
TEST_F(CanInterfaceTest, ALateAnswerToAnEarlierRequestIsNotTakenForASegmentedUploadsData)
{
    Open();
    std::vector<std::uint8_t> got;
    ASSERT_EQ(transport_.SetRxTimeOut(100), INTERFACE_OK);
    // The delay of 400 outlasts the time-out of 100, so the first upload gives up while its answer
    // is still to come. The longer time-out set afterwards keeps the second upload waiting when
    // that answer arrives.
    node_.QueueFault({CanFaultKind::LateAnswer, 400});
    EXPECT_EQ(Upload(0x3000, 1, 4, &got), READ_MESSAGE_FAILED);
    ASSERT_EQ(transport_.SetRxTimeOut(2000), INTERFACE_OK);
    EXPECT_EQ(Upload(0x3001, 1, 10, &got), INTERFACE_OK);
    EXPECT_EQ(got, Bytes(10, 0x20));

    // A segment answered with the wrong toggle is not taken either.
    node_.QueueFault({CanFaultKind::LateAnswer, 0});
    // The first segment is requested with the toggle bit clear, and this answer has it set. The
    // fault before it lets the initiate answer through unchanged.
    node_.QueueFault({CanFaultKind::OtherCommand, 0x10});
    // The upload ends by running out of time, so a short time-out keeps the test quick.
    ASSERT_EQ(transport_.SetRxTimeOut(100), INTERFACE_OK);
    EXPECT_EQ(Upload(0x3001, 1, 10, &got), READ_MESSAGE_FAILED);
}

TEST_F(CanInterfaceTest, ResetCommunicationWaitsForTheBootUpFrame)
{
    Open();
    // For a network management command the index field holds the command, here 0x82, and the frame
    // goes out on identifier 0 with the command first and the node second.
    EXPECT_EQ(Send(Message(kNode, 0x0082, 0)), INTERFACE_OK);
    const std::vector<BusFrame> heard = Heard();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], (BusFrame{0x000, {0x82, kNode}}));
    EXPECT_EQ(heard[1], (BusFrame{0x700 + kNode, {0x00}}));
    // A node that does not exist sends no boot-up frame.
    EXPECT_EQ(Send(Message(9, 0x0082, 0)), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(Send(Message(kNode, 0x0001, 0)), INTERFACE_OK);
    // The request to node 9 is on the bus although its call failed: the failure comes from the
    // wait for the boot-up frame, after sending.
    EXPECT_EQ(HeardOn(0x000), (std::vector<BusFrame>{{0x000, {0x82, 9}}, {0x000, {0x01, kNode}}}));
}

TEST_F(CanInterfaceTest, ARateOutsideTheTableOpensAtFiftyKilobits)
{
    CanOpenNode slow(nullptr, 6, 1);
    slow.SetObject(0x6040, 0, {0, 0});
    // Nodes on the same bus hear each other only at the same rate. This one runs at 50 kbit/s, so
    // its receiving the message proves which rate the transport fell back to.
    ASSERT_TRUE(slow.Start(0, canBITRATE_50K));
    Open(9600);
    EXPECT_EQ(Send(Message(6, 0x6040, 0, {7, 8})), INTERFACE_OK);
    EXPECT_EQ(slow.GetObject(0x6040, 0), (std::vector<std::uint8_t>{7, 8}));
    // The node at 1 Mbit/s heard nothing of it.
    EXPECT_TRUE(node_.HeardFrames().empty());
    EXPECT_TRUE(Heard().empty());
    slow.Stop();
}

TEST_F(CanInterfaceTest, MessagesAreNeverReadPastTheirEnd)
{
    Open();
    // In the raw form the first two bytes, low byte first, hold the identifier with the top bit
    // set as a mark: 0x10 0x81 is 0x8110, identifier 0x110. The third byte is the data length and
    // must fit both a CAN frame and the message.
    const struct {
        const char* what;
        std::vector<std::uint8_t> message;
        std::int32_t code;
        // What the bus must carry afterwards. An empty list means a refused message must not leave
        // even a partial frame.
        std::vector<BusFrame> frames;
    } cases[] = {
        // A write of 0x4D000B with a value other than a command: node, 0, value, 0.
        {"four-byte body", {kNode, 0, 2, 0}, WRITE_MESSAGE_FAILED, {}},
        {"three bytes", {kNode, 0, 0x82}, WRITE_MESSAGE_FAILED, {}},
        {"raw frame on its index, two data bytes",
         Message(kNode, 0x0502, 0, {0x11, 0x22}),
         INTERFACE_OK,
         {{0x502, {0x11, 0x22, 0, 0, 0, 0, 0, 0}}}},
        {"raw frame on the node",
         Message(0x0123, 0x0500, 0, {0x33}),
         INTERFACE_OK,
         {{0x123, {0x33, 0, 0, 0, 0, 0, 0, 0}}}},
        {"raw form, length 9", {0x10, 0x81, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, WRITE_MESSAGE_FAILED, {}},
        {"raw form, length beyond the message", {0x10, 0x81, 4, 1, 2}, WRITE_MESSAGE_FAILED, {}},
        {"raw form, length 3", {0x10, 0x81, 3, 1, 2, 3}, INTERFACE_OK, {{0x110, {1, 2, 3}}}},
        {"network management in four bytes", {kNode, 0, 0x01, 0}, INTERFACE_OK, {{0x000, {0x01, kNode}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(c.message), c.code) << c.what;
        // Giving the number of expected frames makes the listener wait longer for those. The 50 ms
        // of silence after them would reveal a frame too many.
        EXPECT_EQ(Heard(std::chrono::milliseconds(50), c.frames.size()), c.frames) << c.what;
    }

    // The size given to WriteMessage includes the two identifier bytes. Size 1 lacks half the
    // identifier, 11 would mean nine data bytes where a CAN frame holds eight, 10 gives a full
    // frame and 2 an empty one.
    const std::uint8_t raw[11] = {0x10, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(transport_.WriteMessage(1, raw), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(transport_.WriteMessage(11, raw), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(transport_.WriteMessage(10, raw), INTERFACE_OK);
    EXPECT_EQ(transport_.WriteMessage(2, raw), INTERFACE_OK);
    EXPECT_EQ(Heard(std::chrono::milliseconds(100), 2),
              (std::vector<BusFrame>{{0x110, {1, 2, 3, 4, 5, 6, 7, 8}}, {0x110, {}}}));
}

TEST_F(CanInterfaceTest, ReceivedFramesNeverGoBeyondTheCallersRoom)
{
    Open();
    // ReadMessage: two identifier bytes, then the frame's data.
    ASSERT_TRUE(node_.SendFrame(0x1A0, Bytes(8, 1)));
    std::uint8_t buffer[16];
    // The filler 0xEE marks bytes nobody wrote, so a write past the stated room shows in the first
    // byte behind it.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    buffer[0] = 0xA0;
    buffer[1] = 0x01;
    std::int32_t size = -1;
    // A room of 6 leaves 4 bytes after the identifier, too few for the frame's 8. With a room of
    // 10 the frame fits exactly, and the reported size of 8 leaves out the identifier.
    EXPECT_EQ(transport_.ReadMessage(6, &size, buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer[6], 0xEE);
    ASSERT_TRUE(node_.SendFrame(0x1A0, Bytes(8, 1)));
    EXPECT_EQ(transport_.ReadMessage(10, &size, buffer), INTERFACE_OK);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(buffer[9], 8);
    EXPECT_EQ(buffer[10], 0xEE);

    // The raw form of GetByteArray.
    ASSERT_TRUE(node_.SendFrame(0x1A1, Bytes(8, 1)));
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    buffer[0] = 0xA1;
    buffer[1] = 0x81;
    std::int32_t count = -1;
    EXPECT_EQ(transport_.GetByteArray(8, &count, buffer, 4), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buffer[4], 0xEE);
    ASSERT_TRUE(node_.SendFrame(0x1A1, Bytes(3, 1)));
    // The room is compared with the frame that arrived, not with the 8 bytes asked for, so three
    // bytes fit into four. The count of 3 also shows that the refused frame does not come back.
    EXPECT_EQ(transport_.GetByteArray(8, &count, buffer, 4), INTERFACE_OK);
    EXPECT_EQ(count, 3);
    // An upload larger than the room.
    std::vector<std::uint8_t> header = Message(kNode, 0x3001, 1);
    std::copy(header.begin(), header.end(), buffer);
    // The buffer is really larger than the 8 stated here. The stated room is what counts, and ten
    // bytes exceed it.
    EXPECT_EQ(transport_.GetByteArray(10, &count, buffer, 8), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);
}

TEST_F(CanInterfaceTest, ReopeningClosesTheChannelItHeld)
{
    // The listener and the node are on the bus already, so the test compares with this number.
    // Opening again must not add a second entry, and moving to port 1 must give up the one on bus
    // 0.
    const std::size_t before = NodesOnBus();
    Open();
    EXPECT_EQ(NodesOnBus(), before + 1);
    ASSERT_EQ(transport_.InitializeComPort(), INTERFACE_OK);
    EXPECT_EQ(NodesOnBus(), before + 1);
    ASSERT_EQ(transport_.SetComPort("1"), INTERFACE_OK);
    EXPECT_EQ(NodesOnBus(), before);
}

TEST_F(CanInterfaceTest, AClosedChannelFailsAndARefusedRateIsReported)
{
    std::vector<std::uint8_t> got;
    // A transport that was never opened and one that was closed again answer different codes: here
    // the missing port is reported, after CloseComPort the failed write or read.
    EXPECT_EQ(Send(Message(kNode, 0x6040, 0, {1, 2})), NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(Upload(0x3000, 1, 4, &got), NO_COMM_PORT_INITIALIZED);
    Open();
    ASSERT_EQ(transport_.CloseComPort(), INTERFACE_OK);
    EXPECT_EQ(Send(Message(kNode, 0x6040, 0, {1, 2})), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(Upload(0x3000, 1, 4, &got), READ_MESSAGE_FAILED);
    // The closed channel refuses the bus parameters; the rate stays stored.
    EXPECT_EQ(transport_.SetBaudRate(500000), CONFIGURING_SERIAL_PORT_FAILED);
    std::int32_t rate = 0;
    transport_.GetBaudRate(&rate);
    EXPECT_EQ(rate, 500000);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(CanInterfaceTest, RawFramesFromAnotherThreadDoNotDisturbTransfers)
{
    Open();
    std::atomic<bool> done{false};
    std::thread raw([&] {
        // The raw frame has identifier 0x510 and two data bytes. It crosses the bus between the
        // frames of the transfers, which must not take it for one of theirs.
        const std::uint8_t frame[4] = {0x10, 0x05, 0xAB, 0xCD};
        // The time-out set here is long enough that a loaded machine never runs a transfer
        // out of time: what is checked is that the raw frames and the time-out calls beside
        // the transfers do not disturb them, not how fast the node answers.
        while (!done) {
            transport_.WriteMessage(4, frame);
            transport_.SetRxTimeOut(5000);
            std::int32_t timeOut = 0;
            transport_.GetRxTimeOut(&timeOut);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Counts the successful transfers, one upload and one download in each of 20 rounds, hence the
    // 40 expected at the end. Failures are gathered as text, so that one report shows them all.
    int good = 0;
    std::string failures;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::uint8_t> got;
        const std::int32_t upload = Upload(0x3001, 1, 10, &got);
        if (upload == INTERFACE_OK && got == Bytes(10, 0x20))
            ++good;
        else
            failures += " upload " + std::to_string(i) + ": code " + std::to_string(upload) + ", " +
                        std::to_string(got.size()) + " bytes;";
        const std::int32_t sent = Send(Message(kNode, 0x2000, 1, Bytes(12, static_cast<std::uint8_t>(i))));
        if (sent == INTERFACE_OK)
            ++good;
        else
            failures += " download " + std::to_string(i) + ": code " + std::to_string(sent) + ";";
    }
    // Must come before join, because the thread loops until it sees the flag.
    done = true;
    raw.join();
    EXPECT_EQ(good, 40) << failures;
    // The first byte changes with each round, so the object must hold the last round's data, which
    // starts at 19.
    EXPECT_EQ(node_.GetObject(0x2000, 1), Bytes(12, 19));
}

class SocketCanOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-canlog-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        previous_ = here;
        // A log opened by a bare file name would land in the current folder, so the test moves
        // into its temporary one, where such a file can be planted and checked.
        ASSERT_EQ(::chdir(folder_.c_str()), 0);
        // The log folder: the state folder, as no "App Path" is registered.
        ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
        ::setenv("QVX_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        logFolder_ = folder_ + "/quivex";
        qvx::can::SetVirtualCanFolder("");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_STATE_HOME");
        ::unsetenv("QVX_REGISTRY_DIR");
        // Leaves the temporary folder before it is deleted, so that later tests do not run in a
        // folder that is gone.
        [[maybe_unused]] const int ignored = ::chdir(previous_.c_str());
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    std::string folder_;
    std::string logFolder_;
    std::string previous_;
};

TEST_F(SocketCanOpenTest, AMissingInterfaceIsLoggedOnlyWhenTheLogExists)
{
    CCanInterface transport;
    // This open fails as well, but the log file must exist beforehand for anything to be written:
    // a failure does not create it.
    ASSERT_EQ(transport.SetComPort("97"), UNABLE_TO_OPEN_COMM_PORT);
    EXPECT_FALSE(std::filesystem::exists(logFolder_ + "/canerror.txt"));

    {
        ASSERT_EQ(::mkdir(logFolder_.c_str(), 0700) == 0 || errno == EEXIST, true);
        // The stream is a temporary, so the file is written and closed when the statement ends,
        // before the transport opens it. The first line must later be exactly the new message,
        // with nothing of the longer old line behind it.
        std::ofstream(logFolder_ + "/canerror.txt") << "an older line that is longer than the new one\n";
        // One in the current folder is not the log.
        std::ofstream("canerror.txt") << "not the log\n";
    }
    // Tries the port named by the earlier SetComPort again, now with a log in place.
    EXPECT_EQ(transport.InitializeComPort(), UNABLE_TO_OPEN_COMM_PORT);
    {
        std::ifstream here("canerror.txt");
        std::string line;
        std::getline(here, line);
        EXPECT_EQ(line, "not the log");
    }
    std::ifstream log(logFolder_ + "/canerror.txt");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "CanOpenChannel Failed. - " + std::to_string(canERR_NOTFOUND));
    // After a failed open the transport has no channel.
    const std::uint8_t m[7] = {5, 0, 0x40, 0x60, 0, 1, 2};
    EXPECT_EQ(transport.SendByteArray(7, m), NO_COMM_PORT_INITIALIZED);
}

}  // namespace

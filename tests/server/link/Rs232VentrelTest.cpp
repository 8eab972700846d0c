#include "server/link/Rs232Ventrel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tools/drivesim/PtyPort.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace rs232_ventrel_test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const Bytes kHeaderOnlyRequest = {0x3F, 0x01, 0x10, 0x00, 0x02};

// Reads `count` bytes the transport put on the wire.
Bytes Wire(drivesim::PtyPort& pty, std::size_t count)
{
    Bytes out;
    std::uint8_t buf[1024];
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        const auto n = pty.Read(buf, std::min(sizeof buf, count - out.size()), 100ms);
        if (n < 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

// An answer frame made with the drive's own framing.
Bytes AnswerFrame(std::uint8_t sequence, const Bytes& data)
{
    return drivesim::FrameMessage(
        {0xFF, static_cast<std::uint8_t>(0x01 | sequence), 0x01, 0x10, static_cast<std::uint8_t>(data.size() / 2)},
        data);
}

class Rs232VentrelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(link.SetComPort(pty.SlavePath()), INTERFACE_OK);
        link.SetRxTimeOut(30);
    }
    void TearDown() override { link.CloseComPort(); }

    std::int32_t Send(const Bytes& message)
    {
        return link.SendByteArray(static_cast<std::int32_t>(message.size()), message.data());
    }

    drivesim::PtyPort pty;
    CRs232Ventrel link;
};

TEST_F(Rs232VentrelTest, FramesOnTheWireCarryTheSequenceAndBothChecksums)
{
    ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
    EXPECT_EQ(Wire(pty, 8), (Bytes{0xA5, 0x3F, 0x05, 0x10, 0x00, 0x02, 0x14, 0x5A}));
    ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
    EXPECT_EQ(Wire(pty, 8)[2], 0x09);

    // Frames 3 to 16: the sequence climbs to 60 and wraps to 0.
    Bytes seen;
    for (int frame = 3; frame <= 16; ++frame) {
        ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
        seen.push_back(Wire(pty, 8)[2]);
    }
    EXPECT_EQ(seen[12], 0x01 + 60);
    EXPECT_EQ(seen[13], 0x01);

    // A message with data: L + 5 bytes, data checksum over the data alone.
    const Bytes write = {0x3F, 0x02, 0x22, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44};
    ASSERT_EQ(Send(write), INTERFACE_OK);
    const Bytes frame = Wire(pty, 14);
    ASSERT_EQ(frame.size(), 14u);
    const drivesim::SimCrc crc;
    EXPECT_EQ(crc(frame.data(), 8), 0);
    EXPECT_EQ(crc(frame.data() + 8, 6), 0);
    EXPECT_EQ(Bytes(frame.begin() + 8, frame.begin() + 12), (Bytes{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(frame[2], 0x02 + 4);

    EXPECT_EQ(link.SendByteArray(4, write.data()), WRITE_MESSAGE_FAILED);
    EXPECT_EQ(link.SendByteArray(516, write.data()), WRITE_MESSAGE_FAILED);
}

TEST_F(Rs232VentrelTest, AnAnswerIsCheckedAndLeftAsAMessage)
{
    ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
    Wire(pty, 8);
    const Bytes answer = AnswerFrame(0x04, {1, 2, 3, 4});
    ASSERT_TRUE(pty.Write(answer.data(), answer.size()));
    std::uint8_t buffer[9] = {};
    std::int32_t count = -1;
    ASSERT_EQ(link.GetByteArray(9, &count, buffer, sizeof buffer), INTERFACE_OK);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{0xFF, 0x05, 0x01, 0x10, 0x02, 1, 2, 3, 4}));
}

// Receives that cannot be answers end as short answers, and a buffer too
// small for the answer is refused before anything is read.
TEST_F(Rs232VentrelTest, ReceivesThatCannotHoldAnAnswerAreWrongSize)
{
    std::uint8_t buffer[16] = {};
    std::int32_t count = -1;

    // Bytes that are no answer while no frame of ours is on the wire.
    const Bytes stray = {0xA5, 0x3F, 0x05, 0x10, 0x00, 0x02, 0x14, 0x5A};
    ASSERT_TRUE(pty.Write(stray.data(), stray.size()));
    EXPECT_EQ(link.GetByteArray(5, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 2);
    link.PurgeRxQueue();

    // A single byte where two were due.
    const std::uint8_t one = 0xA5;
    ASSERT_TRUE(pty.Write(&one, 1));
    EXPECT_EQ(link.GetByteArray(5, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 1);

    // Nothing at all.
    EXPECT_EQ(link.GetByteArray(5, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);

    // An answer of 17 message bytes does not fit 16.
    ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
    Wire(pty, 8);
    const Bytes answer = AnswerFrame(0x04, Bytes(12, 0x55));
    ASSERT_TRUE(pty.Write(answer.data(), answer.size()));
    count = -1;
    EXPECT_EQ(link.GetByteArray(17, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(link.GetByteArray(4, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    // The refused answer is still there for a buffer that holds it.
    std::uint8_t big[32] = {};
    EXPECT_EQ(link.GetByteArray(17, &count, big, sizeof big), INTERFACE_OK);
    EXPECT_EQ(count, 17);
}

TEST_F(Rs232VentrelTest, AFrameThatDoesNotFitTheLineIsAWriteFailure)
{
    link.SetTxTimeOut(20);
    // Nobody reads the line, so its buffers fill up and a write runs out
    // of time part way through a frame.
    const Bytes big(515, 0x42);
    std::int32_t code = INTERFACE_OK;
    for (int i = 0; i < 2000 && code == INTERFACE_OK; ++i)
        code = Send(big);
    EXPECT_EQ(code, WRITE_MESSAGE_FAILED);
}

TEST_F(Rs232VentrelTest, PortTextSelectsTheChecksumVariantAndKeepsThePortOpen)
{
    ASSERT_EQ(link.SetComPort(pty.SlavePath() + " /K"), INTERFACE_OK);
    EXPECT_TRUE(IsCrcTableVariantSelected());
    std::string name;
    link.GetComPort(&name);
    EXPECT_EQ(name, pty.SlavePath());

    // Bytes waiting on the line survive a change that does not reopen.
    ASSERT_EQ(Send(kHeaderOnlyRequest), INTERFACE_OK);
    Wire(pty, 8);
    const Bytes answer = AnswerFrame(0x04, {});
    ASSERT_TRUE(pty.Write(answer.data(), answer.size()));
    link.SetRxTimeOut(2000);
    ASSERT_EQ(link.SetComPort(pty.SlavePath()), INTERFACE_OK);
    EXPECT_FALSE(IsCrcTableVariantSelected());
    std::uint8_t buffer[5];
    std::int32_t count = 0;
    EXPECT_EQ(link.GetByteArray(5, &count, buffer, 5), INTERFACE_OK);

    // Device paths are used exactly as given.
    std::string upper = pty.SlavePath();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(link.SetComPort(upper), UNABLE_TO_OPEN_COMM_PORT);
    link.GetComPort(&name);
    EXPECT_EQ(name, upper);

    ASSERT_EQ(link.SetComPort(pty.SlavePath() + " /K"), INTERFACE_OK);
    EXPECT_TRUE(IsCrcTableVariantSelected());
    link.CloseComPort();
    EXPECT_FALSE(IsCrcTableVariantSelected());
}

TEST(Rs232VentrelSettings, DefaultsRatesTimeOutsAndClosedPort)
{
    drivesim::PtyPort pty;
    CRs232Ventrel link;
    std::string name = "x";
    std::int32_t value = 0;
    link.GetComPort(&name);
    EXPECT_EQ(name, "");
    link.GetBaudRate(&value);
    EXPECT_EQ(value, 115200);
    link.GetDriveAddress(&value);
    EXPECT_EQ(value, 0x3F);
    link.GetTxTimeout(&value);
    EXPECT_EQ(value, 1000);

    std::int32_t rates[8] = {};
    std::int32_t count = 8;
    EXPECT_EQ(link.GetSupportedBaudRates(&count, rates), INTERFACE_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(rates[0], 9600);
    EXPECT_EQ(rates[4], 115200);
    std::int32_t few[4] = {0, 0, 0, -7};
    count = 3;
    EXPECT_EQ(link.GetSupportedBaudRates(&count, few), UNINITIALIZED_POINTER);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(few[2], 38400);
    EXPECT_EQ(few[3], -7);

    std::uint8_t b[8];
    std::int32_t size = 9;
    // Raw bytes need an open port too.
    EXPECT_EQ(link.WriteMessage(1, b), NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(link.ReadMessage(8, &size, b), NO_COMM_PORT_INITIALIZED);
    EXPECT_EQ(size, 0);

    // Closed: time-outs are kept for the next open, purges fail, a send or
    // receive opens nothing.
    EXPECT_EQ(link.SetRxTimeOut(45), SET_TIMEOUT_FAILED);
    link.GetRxTimeOut(&value);
    EXPECT_EQ(value, 45);
    EXPECT_EQ(link.PurgeRxQueue(), PURGE_QUEUE_FAILED);
    EXPECT_EQ(link.PurgeTxQueue(), PURGE_QUEUE_FAILED);
    EXPECT_EQ(link.SendByteArray(5, kHeaderOnlyRequest.data()), NO_COMM_PORT_INITIALIZED);
    // No port named yet: a new rate is kept for the first open and is no
    // failure (a connection sets the rate before the port).
    EXPECT_EQ(link.SetBaudRate(57600), INTERFACE_OK);
    EXPECT_EQ(link.PurgeRxQueue(), PURGE_QUEUE_FAILED);
    EXPECT_EQ(link.SetComPort("/nonexistent/ttyUSB7"), UNABLE_TO_OPEN_COMM_PORT);
    // A named port that cannot be opened is reported by a new rate too.
    EXPECT_EQ(link.SetBaudRate(38400), UNABLE_TO_OPEN_COMM_PORT);

    // A new rate on a closed port opens it; on an open one it is applied.
    ASSERT_EQ(link.SetComPort(pty.SlavePath()), INTERFACE_OK);
    EXPECT_EQ(link.SetRxTimeOut(45), INTERFACE_OK);
    EXPECT_EQ(link.CloseComPort(), INTERFACE_OK);
    EXPECT_EQ(link.PurgeRxQueue(), PURGE_QUEUE_FAILED);
    EXPECT_EQ(link.SetBaudRate(9600), INTERFACE_OK);
    EXPECT_EQ(link.PurgeRxQueue(), INTERFACE_OK);
    EXPECT_EQ(link.SetBaudRate(9600), INTERFACE_OK);
    EXPECT_EQ(link.SetBaudRate(12345), CONFIGURING_SERIAL_PORT_FAILED);
    link.CloseComPort();
}

}  // namespace rs232_ventrel_test
}  // namespace

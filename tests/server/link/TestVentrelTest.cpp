/*
 * Plays the gateway program's part against CTestVentrel, with no port involved. A request given to
 * SendByteArray is framed and waits until ReadMessage fetches it; an answer frame goes in through
 * WriteMessage and comes out of GetByteArray as a bare message. So Read and Write are named from
 * the gateway program's side, and Fetch and Deliver wrap them.
 */
#include "server/link/TestVentrel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tools/drivesim/SimFrame.h"

namespace {
namespace test_ventrel_test {

using Bytes = std::vector<std::uint8_t>;

const Bytes kHeaderOnlyRequest = {0x3F, 0x01, 0x10, 0x00, 0x02};

// Data bytes count up from 1, and the last header byte is half the data length, so lengths should
// be even: 4 gives a 2 and the data 1, 2, 3, 4.
Bytes AnswerFrame(std::uint8_t sequence, std::size_t dataLength)
{
    Bytes data(dataLength);
    for (std::size_t i = 0; i < dataLength; ++i)
        data[i] = static_cast<std::uint8_t>(i + 1);
    return drivesim::FrameMessage(
        {0xFF, static_cast<std::uint8_t>(0x01 | sequence), 0x01, 0x10, static_cast<std::uint8_t>(dataLength / 2)},
        data);
}

class TestVentrelTest : public ::testing::Test {
protected:
    std::int32_t Send() { return gateway.SendByteArray(5, kHeaderOnlyRequest.data()); }
    // `room` is only the size told to the gateway; the real buffer holds 600 bytes. The result is
    // empty when no frame waits.
    Bytes Fetch(std::int32_t room = 600)
    {
        Bytes frame(600);
        std::int32_t size = -1;
        EXPECT_EQ(gateway.ReadMessage(room, &size, frame.data()), INTERFACE_OK);
        frame.resize(static_cast<std::size_t>(size));
        return frame;
    }
    std::int32_t Deliver(const Bytes& frame)
    {
        return gateway.WriteMessage(static_cast<std::int32_t>(frame.size()), frame.data());
    }

    CTestVentrel gateway;
};

TEST_F(TestVentrelTest, RequestFramesWaitToBeFetched)
{
    ASSERT_EQ(Send(), INTERFACE_OK);
    std::uint8_t room[7];
    std::int32_t size = -1;
    // One byte short of the eight-byte frame. The refusal leaves the frame in place for the next
    // fetch.
    EXPECT_EQ(gateway.ReadMessage(7, &size, room), UNINITIALIZED_POINTER);
    EXPECT_EQ(Fetch(8), (Bytes{0xA5, 0x3F, 0x05, 0x10, 0x00, 0x02, 0x14, 0x5A}));
    EXPECT_TRUE(Fetch().empty());

    // A frame nobody fetches is given up by the next send.
    gateway.SetTxTimeOut(20);
    // Accepted as the second frame, with sequence 8 after the first one's 4, so the next accepted
    // send carries 12.
    ASSERT_EQ(Send(), INTERFACE_OK);
    EXPECT_EQ(Send(), WRITE_MESSAGE_FAILED);
    EXPECT_TRUE(Fetch().empty());
    ASSERT_EQ(Send(), INTERFACE_OK);
    EXPECT_EQ(Fetch()[2], 0x01 + 12);  // the refused send took no sequence number
}

TEST_F(TestVentrelTest, AnswersAreCheckedAndConsumed)
{
    gateway.SetRxTimeOut(20);
    std::uint8_t buffer[16] = {};
    std::int32_t count = -1;

    // 521 bytes is the most a delivery may hold. Its content is looked at only by the receive,
    // which is why 521 zeros are accepted here.
    EXPECT_EQ(Deliver(Bytes(522, 0)), UNINITIALIZED_POINTER);
    EXPECT_EQ(Deliver(Bytes(521, 0)), INTERFACE_OK);
    EXPECT_EQ(gateway.GetByteArray(9, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 521);

    ASSERT_EQ(Send(), INTERFACE_OK);
    Fetch();
    // Four data bytes make a frame of 14, so the extra byte gives the 15 reported. The bad frame
    // is used up by that receive.
    Bytes tooLong = AnswerFrame(0x04, 4);
    tooLong.push_back(0);
    ASSERT_EQ(Deliver(tooLong), INTERFACE_OK);
    EXPECT_EQ(gateway.GetByteArray(9, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 15);

    // Nothing delivered: wrong size after the time-out, count 0.
    EXPECT_EQ(gateway.GetByteArray(9, &count, buffer, sizeof buffer), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(Deliver(AnswerFrame(0x04, 4)), INTERFACE_OK);
    // Nine message bytes do not fit in 8, but this refusal keeps the answer for the next call.
    EXPECT_EQ(gateway.GetByteArray(9, &count, buffer, 8), RX_MESSAGE_WRONG_SIZE);
    EXPECT_EQ(gateway.GetByteArray(9, &count, buffer, sizeof buffer), INTERFACE_OK);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(Bytes(buffer, buffer + 9), (Bytes{0xFF, 0x05, 0x01, 0x10, 0x02, 1, 2, 3, 4}));
}

// The receive waits for the gateway program, whose calls come in on another
// thread while it waits.
TEST_F(TestVentrelTest, ReceiveWaitsForTheGatewayProgram)
{
    gateway.SetRxTimeOut(30000);
    std::thread program([this] {
        Bytes frame;
        while (frame.empty())
            frame = Fetch();
        // The mask picks the sequence bits out of the request's third byte, 0x05 giving 0x04, so
        // that the answer matches its request.
        Deliver(AnswerFrame(frame[2] & 0x3C, 2));
    });
    ASSERT_EQ(Send(), INTERFACE_OK);
    std::uint8_t buffer[7];
    std::int32_t count = 0;
    EXPECT_EQ(gateway.GetByteArray(7, &count, buffer, sizeof buffer), INTERFACE_OK);
    program.join();
    EXPECT_EQ(buffer[5], 1);
    EXPECT_EQ(buffer[6], 2);
}

}  // namespace test_ventrel_test
}  // namespace

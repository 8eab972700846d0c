#include "platform/can/CanLib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class VirtualBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-can-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        qvx::can::SetVirtualCanFolder(folder_);
        canInitializeLibrary();
    }
    void TearDown() override
    {
        qvx::can::SetVirtualCanFolder("");
        std::filesystem::remove_all(folder_);
    }

    static canHandle OpenAt(std::int32_t channel, std::int32_t freq)
    {
        const canHandle h = canOpenChannel(channel, 0);
        EXPECT_GE(h, 0);
        EXPECT_EQ(canSetBusParams(h, freq, 0, 0, 0, 0, 0), canOK);
        EXPECT_EQ(canBusOn(h), canOK);
        return h;
    }

    std::string folder_;
};

TEST_F(VirtualBusTest, NodesAtOneRateHearEachOtherAndSpecificReadsLeaveTheRestQueued)
{
    const canHandle a = OpenAt(0, canBITRATE_1M);
    const canHandle b = OpenAt(0, canBITRATE_1M);
    const std::uint8_t first[3] = {1, 2, 3};
    const std::uint8_t second[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(canWriteWait(a, 0x581, first, 3, 0, 100), canOK);
    ASSERT_EQ(canWriteWait(a, 0x605, second, 8, 0, 100), canOK);

    // The later frame is taken first; the earlier one stays queued.
    ASSERT_EQ(canReadSyncSpecific(b, 0x605, 2000), canOK);
    std::uint8_t data[8] = {};
    std::uint32_t dlc = 0;
    ASSERT_EQ(canReadSpecific(b, 0x605, data, &dlc, nullptr, nullptr), canOK);
    EXPECT_EQ(dlc, 8u);
    EXPECT_EQ(std::memcmp(data, second, 8), 0);
    EXPECT_EQ(canReadSpecific(b, 0x605, data, &dlc, nullptr, nullptr), canERR_NOMSG);

    std::int32_t id = 0;
    ASSERT_EQ(canReadWait(b, &id, data, &dlc, nullptr, nullptr, 2000), canOK);
    EXPECT_EQ(id, 0x581);
    EXPECT_EQ(dlc, 3u);
    EXPECT_EQ(data[2], 3);
    // A node does not hear itself.
    EXPECT_EQ(canReadWait(a, &id, data, &dlc, nullptr, nullptr, 50), canERR_NOMSG);
    // Other channels are other buses.
    const canHandle other = OpenAt(1, canBITRATE_1M);
    ASSERT_EQ(canWriteWait(a, 0x100, first, 1, 0, 100), canOK);
    EXPECT_EQ(canReadWait(other, &id, data, &dlc, nullptr, nullptr, 100), canERR_NOMSG);
    for (canHandle h : {a, b, other})
        EXPECT_EQ(canClose(h), canOK);
}

TEST_F(VirtualBusTest, AFrameNobodyAtItsRateTakesIsNotAcknowledged)
{
    const canHandle fast = OpenAt(0, canBITRATE_1M);
    const canHandle slow = OpenAt(0, canBITRATE_50K);
    const std::uint8_t data[2] = {0x82, 5};
    EXPECT_EQ(canWriteWait(fast, 0, data, 2, 0, 30), canERR_TIMEOUT);
    std::int32_t id = 0;
    std::uint8_t got[8] = {};
    EXPECT_EQ(canReadWait(slow, &id, got, nullptr, nullptr, nullptr, 100), canERR_NOMSG);

    // A node that moves to the other rate hears it from then on.
    ASSERT_EQ(canSetBusParams(slow, canBITRATE_1M, 0, 0, 0, 0, 0), canOK);
    EXPECT_EQ(canWriteWait(fast, 0, data, 2, 0, 30), canOK);
    EXPECT_EQ(canReadWait(slow, &id, got, nullptr, nullptr, nullptr, 2000), canOK);
    EXPECT_EQ(got[0], 0x82);
    canClose(fast);
    canClose(slow);
}

TEST_F(VirtualBusTest, AClosedHandleFailsAndIsNeverGivenAgain)
{
    const canHandle first = OpenAt(0, canBITRATE_1M);
    const canHandle peer = OpenAt(0, canBITRATE_1M);
    ASSERT_EQ(canClose(first), canOK);
    const canHandle second = OpenAt(0, canBITRATE_1M);
    EXPECT_NE(second, first);
    const std::uint8_t data[1] = {1};
    std::uint8_t got[8] = {};
    EXPECT_EQ(canWriteWait(first, 0x10, data, 1, 0, 30), canERR_INVHANDLE);
    EXPECT_EQ(canReadSyncSpecific(first, 0x10, 10), canERR_INVHANDLE);
    EXPECT_EQ(canReadSpecific(first, 0x10, got, nullptr, nullptr, nullptr), canERR_INVHANDLE);
    EXPECT_EQ(canBusOn(first), canERR_INVHANDLE);
    EXPECT_EQ(canClose(first), canERR_INVHANDLE);
    EXPECT_EQ(canWriteWait(second, 0x10, data, 1, 0, 30), canOK);
    canClose(second);
    canClose(peer);
}

TEST_F(VirtualBusTest, BadFramesAreRefusedAndTheReceiveQueueIsBounded)
{
    const canHandle a = OpenAt(0, canBITRATE_500K);
    const canHandle b = OpenAt(0, canBITRATE_500K);
    std::uint8_t data[9] = {};
    EXPECT_EQ(canWriteWait(a, 0x10, data, 9, 0, 30), canERR_PARAM);
    EXPECT_EQ(canWriteWait(a, 0x800, data, 1, 0, 30), canERR_PARAM);

    const std::size_t sent = qvx::can::kReceiveQueueCapacity + 100;
    for (std::size_t i = 0; i < sent; ++i) {
        data[0] = static_cast<std::uint8_t>(i);
        data[1] = static_cast<std::uint8_t>(i >> 8);
        // The last one under an identifier of its own: when it is queued, all are.
        ASSERT_EQ(canWriteWait(a, i + 1 == sent ? 0x21 : 0x20, data, 2, 0, 1000), canOK);
    }
    ASSERT_EQ(canReadSyncSpecific(b, 0x21, 5000), canOK);
    std::uint8_t got[8] = {};
    std::size_t taken = 0;
    std::int32_t id = 0;
    std::uint16_t first = 0;
    while (canReadWait(b, &id, got, nullptr, nullptr, nullptr, 0) == canOK) {
        if (taken++ == 0)
            first = static_cast<std::uint16_t>(got[0] | got[1] << 8);
    }
    EXPECT_EQ(taken, qvx::can::kReceiveQueueCapacity);
    EXPECT_EQ(first, sent - qvx::can::kReceiveQueueCapacity) << "the newest frames are kept";
    EXPECT_EQ(id, 0x21);
    canClose(a);
    canClose(b);
}

TEST(SocketCanTest, AnInterfaceThatDoesNotExistIsNotFound)
{
    qvx::can::SetVirtualCanFolder("");
    canInitializeLibrary();
    EXPECT_EQ(canOpenChannel(97, 0), canERR_NOTFOUND);
    EXPECT_EQ(canOpenChannel(-1, 0), canERR_NOTFOUND);
}

TEST(CanBitRateTest, PredefinedConstantsNameTheirRates)
{
    EXPECT_EQ(CanBitRateOf(canBITRATE_1M), 1000000);
    EXPECT_EQ(CanBitRateOf(canBITRATE_50K), 50000);
    EXPECT_EQ(CanBitRateOf(canBITRATE_83K), 83333);
    EXPECT_EQ(CanBitRateOf(0), 0);
}

}  // namespace

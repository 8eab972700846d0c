/*
 * Drives the simulator in memory: each test passes a request frame to AnswerFrame and checks the
 * optional answer, where an empty one means the drive stayed silent. Block images, operation
 * handlers and queued faults are set up beforehand and decide what later requests get. Writes,
 * faults and counters carry over from one request to the next, so the order of requests within a
 * test matters. The CRC test stands apart and holds the simulator's checksum against the server's.
 */
#include "tools/drivesim/DriveSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/crc/CRC.h"
#include "server/guard/GuardValues.h"
#include "tools/drivesim/SimCrc.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace drive_simulator_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::DriveSimulator;

Bytes Text(const std::string& s)
{
    return {s.begin(), s.end()};
}

// A request frame as a server would put it on the wire.
Bytes RequestFrame(std::uint8_t operation, std::uint8_t sequence, std::uint8_t index, const Bytes& data,
                   std::uint8_t words)
{
    // The OR keeps both parts readable because the sequences used here are multiples of 4 within
    // 0x3C, bits that the operations leave clear: 1 with 0x04 gives 0x05. The word count is sent
    // as given and not derived from the data.
    return drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(operation | sequence), index, 0x00, words}, data);
}

TEST(SimCrc, PublishedCheckValuesAndAgreementWithTheServer)
{
    const Bytes digits = Text("123456789");
    const Bytes abc = Text("abc");
    EXPECT_EQ(drivesim::SimCrc()(digits.data(), digits.size()), 0x31C3);
    EXPECT_EQ(drivesim::SimCrc()(abc.data(), abc.size()), 0x9DD6);

    // Two independent implementations must agree in both modes, or the
    // drive and the server disagree on the service variant.
    Bytes all;
    // 13 is odd, so the products modulo 256 run through every byte value once in each 256 steps.
    // The lengths below go 1, 38, 75 up to 482, odd and even alike.
    for (int i = 0; i < 512; ++i)
        all.push_back(static_cast<std::uint8_t>(i * 13 + 7));
    for (const bool variant : {false, true}) {
        SelectCrcTableVariant(variant);
        for (std::size_t n = 1; n <= all.size(); n += 37)
            EXPECT_EQ(drivesim::SimCrc(variant)(all.data(), n),
                      CCRC().Compute(all.data(), static_cast<std::int32_t>(n)))
                << "variant " << variant << " length " << n;
    }
    // The selection outlives this test, so the standard table is put back for whatever runs next
    // in the process.
    SelectCrcTableVariant(false);
    const std::uint8_t index = qvx::guard::kCrcVariantTableIndex;
    EXPECT_EQ(drivesim::SimCrc(true)(&index, 1), qvx::guard::kCrcVariantTableValue);
}

TEST(DriveSimulator, AnswersReadsAndWritesFromBlockImages)
{
    DriveSimulator sim;
    sim.SetBlockImage(0x10, {1, 2, 3, 4, 5});

    const auto read = sim.AnswerFrame(RequestFrame(1, 0x04, 0x10, {}, 2));
    ASSERT_TRUE(read);
    // The control byte 0x05 comes back from the request, the data starts at byte 8 and its own two
    // check bytes follow. All five image bytes are returned although the request asked for two
    // words.
    EXPECT_EQ(*read, (Bytes{0xA5, 0xFF, 0x05, 0x01, 0x10, 0x02, 0x50, 0xC2, 1, 2, 3, 4, 5, 0x82, 0x08}));

    const auto write = sim.AnswerFrame(RequestFrame(2, 0x3C, 0x20, {9, 8, 7}, 1));
    ASSERT_TRUE(write);
    ASSERT_EQ(write->size(), 8u);
    EXPECT_EQ((*write)[2], 0x3E);  // operation 2 with sequence 60
    EXPECT_EQ((*write)[3], drivesim::kStatusSuccess);
    EXPECT_EQ(sim.GetBlockImage(0x20), (Bytes{9, 8, 7}));

    const auto unknown = sim.AnswerFrame(RequestFrame(1, 0x04, 0x55, {}, 2));
    ASSERT_TRUE(unknown);
    EXPECT_EQ((*unknown)[3], drivesim::kStatusUnknownIndex);
    const auto operation = sim.AnswerFrame(RequestFrame(3, 0x04, 0x10, {}, 0));
    ASSERT_TRUE(operation);
    EXPECT_EQ((*operation)[3], drivesim::kStatusUnknownOperation);

    Bytes badData = RequestFrame(2, 0x08, 0x20, {1, 2}, 1);
    // Only the last byte of the data check changes, so the header still passes and the drive can
    // answer with a status. The image must keep 9, 8, 7 from the earlier write.
    badData.back() ^= 1;
    const auto refused = sim.AnswerFrame(badData);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)[3], drivesim::kStatusDataChecksum);
    EXPECT_EQ(sim.GetBlockImage(0x20), (Bytes{9, 8, 7}));

    Bytes badHeader = RequestFrame(1, 0x08, 0x10, {}, 2);
    badHeader[6] ^= 1;
    // A damaged header gets silence, where damaged data got a status.
    EXPECT_FALSE(sim.AnswerFrame(badHeader));

    const drivesim::SimulatorStats stats = sim.Stats();
    // The damaged header counts only as a header error. The five are the read, the write, the
    // unknown index, the unknown operation and the refused write, each of them answered.
    EXPECT_EQ(stats.requests, 5u);
    EXPECT_EQ(stats.answers, 5u);
    EXPECT_EQ(stats.dataCrcErrors, 1u);
    EXPECT_EQ(stats.headerCrcErrors, 1u);
}

TEST(DriveSimulator, FaultsApplyOneRequestEachAndHandlersExtendIt)
{
    DriveSimulator sim;
    sim.SetBlockImage(0x10, {1, 2, 3, 4});
    sim.SetOperationHandler(
        0x41,
        [](const drivesim::Request& r) {
            return drivesim::Answer{true, 1, {r.words, r.data.at(0)}};
        },
        true);
    // Faults are used up in queue order, one a request: the first read gets status 9, the second
    // no reply, and the third request reaches the handler.
    sim.QueueFault({drivesim::FaultKind::Status, 9});
    sim.QueueFault({drivesim::FaultKind::NoReply});
    EXPECT_EQ(sim.PendingFaults(), 2u);

    const auto first = sim.AnswerFrame(RequestFrame(1, 0x04, 0x10, {}, 2));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[3], 9);
    EXPECT_FALSE(sim.AnswerFrame(RequestFrame(1, 0x08, 0x10, {}, 2)));
    const auto custom = sim.AnswerFrame(RequestFrame(0x41, 0x0C, 0x01, {0x42, 0x43}, 1));
    ASSERT_TRUE(custom);
    // The handler returns the word count, 1, and the first data byte, 0x42, which land at the
    // start of the answer's data.
    EXPECT_EQ(Bytes(custom->begin() + 8, custom->begin() + 10), (Bytes{1, 0x42}));
    EXPECT_EQ(sim.PendingFaults(), 0u);
}

}  // namespace drive_simulator_test
}  // namespace

TEST(DriveSimulator, AFaultThatNamesAnIndexAndOperationWaitsForSuchARequest)
{
    drive_simulator_test::DriveSimulator sim;
    sim.SetBlockImage(0x10, {1, 2, 3, 4});
    sim.SetBlockImage(0x1A, {5, 6, 7, 8});
    drivesim::Fault refuseWrite{drivesim::FaultKind::Status, drivesim::kStatusRefused};
    refuseWrite.index = 0x1A;
    refuseWrite.operation = drivesim::kOperationWrite;
    // Queued first on purpose: it must neither block the fault behind it nor be spent on a request
    // that matches only its index.
    sim.QueueFault(refuseWrite);
    sim.QueueFault({drivesim::FaultKind::Status, 9});

    // Another index takes the untargeted fault behind it; a read of the
    // named index passes the targeted one by.
    const auto other = sim.AnswerFrame(drive_simulator_test::RequestFrame(1, 0x04, 0x10, {}, 2));
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)[3], 9);
    const auto read = sim.AnswerFrame(drive_simulator_test::RequestFrame(1, 0x08, 0x1A, {}, 2));
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[3], drivesim::kStatusSuccess);
    EXPECT_EQ(sim.PendingFaults(), 1u);

    const auto write = sim.AnswerFrame(drive_simulator_test::RequestFrame(2, 0x0C, 0x1A, {9, 9}, 1));
    ASSERT_TRUE(write);
    EXPECT_EQ((*write)[3], drivesim::kStatusRefused);
    EXPECT_EQ(sim.PendingFaults(), 0u);
    // The same write again succeeds, which shows that a targeted fault is also spent after one
    // match.
    const auto again = sim.AnswerFrame(drive_simulator_test::RequestFrame(2, 0x10, 0x1A, {9, 9}, 1));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)[3], drivesim::kStatusSuccess);
}

// The simulated drive's stored user parameters, signature and command
// objects: sizes by feature level, the residue check of a checksummed image
// written whole, and the CRC word of the replies.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace user_parameter_catalog_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::DriveSimulator;

// The defaults describe a missing or short answer: status 0xFF, which differs from the success
// status the tests expect, and no data.
struct Reply {
    std::uint8_t status = 0xFF;
    Bytes data;
};

// Frames one request to address 0x3F and unpacks the answer. The tests pass operation 1 to read
// and 2 to write; `words` counts 16-bit words, so a 256-byte image goes with 128.
Reply Send(DriveSimulator& sim, std::uint8_t operation, std::uint8_t index, const Bytes& data, std::uint8_t words)
{
    Reply reply;
    const std::optional<Bytes> answer = sim.AnswerFrame(
        drivesim::FrameMessage({0x3F, static_cast<std::uint8_t>(operation | 0x04), index, 0x00, words}, data));
    if (!answer || answer->size() < 8)
        return reply;
    reply.status = (*answer)[3];
    // Data starts after 8 leading bytes and ends before 2 trailing ones, so 256 bytes of data need
    // an answer of 266. An answer of 8 to 10 bytes leaves the data empty, and the iterators never
    // cross.
    if (answer->size() > 10)
        reply.data.assign(answer->begin() + 8, answer->end() - 2);
    return reply;
}

// CRC-16, polynomial 0x1021, initial 0, written out here.
std::uint16_t Crc(const Bytes& bytes, std::size_t count)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Each byte enters at the high end and its bits leave from the top. The single byte 0x01
        // gives 0x0100, seven shifts make it 0x8000, and the eighth drops that bit and leaves
        // 0x1021. `count` must not exceed the size of `bytes`.
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc =
                (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

}  // namespace user_parameter_catalog_test
}  // namespace

TEST(UserParameterCatalog, BlockSizesByFeatureLevel)
{
    struct Case {
        std::uint16_t index;
        std::uint32_t level;
        std::size_t bytes;  // 0: the level lacks the block
    };
    // The rows sit on both sides of each change: 0x0B grows from 32 to 256 bytes at level 3, 0x0A
    // shrinks from 6 to 2 there, and 0x0D first appears at level 30.
    const Case cases[] = {
        {0x0B, 1, 32},  {0x0B, 2, 32}, {0x0B, 3, 256}, {0x0B, 7, 256}, {0x0B, 54, 256}, {0x0D, 29, 0}, {0x0D, 30, 16},
        {0x0D, 54, 16}, {0x0A, 1, 6},  {0x0A, 2, 6},   {0x0A, 3, 2},   {0x0A, 54, 2},   {0x09, 1, 6},  {0x09, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " level " << c.level);
        // A new simulator for each row, so that no block of an earlier level can carry over.
        user_parameter_catalog_test::DriveSimulator sim;
        sim.ApplyCatalog(c.level);
        const std::optional<user_parameter_catalog_test::Bytes> image = sim.GetBlockImage(c.index);
        EXPECT_EQ(image ? image->size() : 0u, c.bytes);
    }
}

TEST(UserParameterCatalog, ChecksummedImagesAreCheckedWhenWrittenAndSealedWhenRead)
{
    user_parameter_catalog_test::DriveSimulator sim;
    sim.ApplyCatalog(54);
    user_parameter_catalog_test::Bytes image(256);
    for (std::size_t i = 0; i < 254; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint16_t crc = user_parameter_catalog_test::Crc(image, 254);
    // High byte first, unlike the low-byte-first words elsewhere: only in this order does the CRC
    // over all 256 bytes come to 0, the residue expected below.
    image[254] = static_cast<std::uint8_t>(crc >> 8);
    image[255] = static_cast<std::uint8_t>(crc & 0xFF);
    EXPECT_EQ(user_parameter_catalog_test::Send(sim, 2, 0x0B, image, 128).status, drivesim::kStatusSuccess);
    user_parameter_catalog_test::Bytes bad = image;
    // One flipped bit under the old CRC makes the residue nonzero. The write still succeeds; the
    // mismatch shows only in the recorded checks, which are listed in the order of the writes.
    bad[3] ^= 0x10;
    EXPECT_EQ(user_parameter_catalog_test::Send(sim, 2, 0x0B, bad, 128).status, drivesim::kStatusSuccess);
    const std::vector<drivesim::ImageCheck> checks = sim.ImageChecks();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].index, 0x0B);
    EXPECT_EQ(checks[0].residue, 0u);
    EXPECT_NE(checks[1].residue, 0u);
    // A block without a CRC is not checked.
    EXPECT_EQ(user_parameter_catalog_test::Send(sim, 2, 0x0D, user_parameter_catalog_test::Bytes(16, 1), 8).status,
              drivesim::kStatusSuccess);
    EXPECT_EQ(sim.ImageChecks().size(), 2u);

    // The drive keeps what it took and seals what it sends.
    user_parameter_catalog_test::Reply read = user_parameter_catalog_test::Send(sim, 1, 0x0B, {}, 128);
    ASSERT_EQ(read.data.size(), 256u);
    EXPECT_EQ(user_parameter_catalog_test::Bytes(read.data.begin(), read.data.begin() + 254),
              user_parameter_catalog_test::Bytes(bad.begin(), bad.begin() + 254));
    // `bad` still ends in the CRC of the unchanged image, so a reply that merely echoed the stored
    // bytes would fail here.
    const std::uint16_t sealed = user_parameter_catalog_test::Crc(bad, 254);
    EXPECT_EQ(read.data[254], sealed >> 8);
    EXPECT_EQ(read.data[255], sealed & 0xFF);
    // A read of the leading fields is not sealed.
    EXPECT_EQ(user_parameter_catalog_test::Send(sim, 1, 0x0B, {}, 16).data,
              user_parameter_catalog_test::Bytes(bad.begin(), bad.begin() + 32));

    struct Kind {
        drivesim::ReplyChecksum kind;
        std::uint16_t word;  // 0xFFFF: anything but the right CRC, 0 and 0xCDCD
    };
    for (const Kind& k :
         {Kind{drivesim::ReplyChecksum::Zero, 0x0000}, Kind{drivesim::ReplyChecksum::FactoryDefault, 0xCDCD},
          Kind{drivesim::ReplyChecksum::Wrong, 0xFFFF}}) {
        // Only the reply's CRC setting changes between rounds. The block isn't written again, so
        // `sealed` remains the right CRC to compare with.
        sim.SetReplyChecksum(0x0B, k.kind);
        read = user_parameter_catalog_test::Send(sim, 1, 0x0B, {}, 128);
        ASSERT_EQ(read.data.size(), 256u);
        const std::uint16_t word = static_cast<std::uint16_t>((read.data[254] << 8) | read.data[255]);
        if (k.word != 0xFFFF) {
            EXPECT_EQ(word, k.word);
        } else {
            // A wrong CRC must also differ from the words of the other two kinds, or a reader
            // could not tell the three apart.
            EXPECT_NE(word, sealed);
            EXPECT_NE(word, 0x0000);
            EXPECT_NE(word, 0xCDCD);
        }
    }
}

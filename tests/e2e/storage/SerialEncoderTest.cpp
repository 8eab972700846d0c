// One command to a simulated serial encoder per call: the command block the
// drive receives, the status polls, and what reaches the caller's array.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/e2e/storage/StorageRig.h"

namespace {

using storagerig::StorageRig;
using Words = std::vector<std::uint16_t>;

// Marks the places in the caller's array that a command must leave alone, so a stray write there
// fails the comparison. No answer word set up in these tests has this value.
constexpr std::uint16_t kSentinel = 0xBEEF;

struct EncoderCase {
    const char* name;
    std::uint32_t command;
    std::uint32_t address;
    Words words;         // the caller's array, in
    std::uint32_t size;  // its size, in
    // Status reads that the drive answers as busy before it gives finalStatus: with 3, the fourth
    // read ends the command.
    std::uint32_t busyPolls;
    std::uint16_t finalStatus;
    // The rows expect 1 for status 1, 2 for status 0x8003, and 0 for status 3, for a poll limit
    // reached and for a command that is not sent.
    std::uint32_t result;
    Words wordsAfter;
    // After a successful read this is the length of the drive's answer, even when the array is
    // shorter: 4 goes in and 12 comes out. Writes and failed calls leave the size as it was.
    std::uint32_t sizeAfter;
    Words sent;           // the command block; empty when none is sent
    std::uint32_t polls;  // status reads
};

// The rows share one rig and depend on their order, because a command that is not a memory command
// goes out with the fields of the last memory command. After 7 is written at 0x10000, the later
// blocks end in 0xFFFF, 1, 7; moving or removing a memory row changes what the rows after it must
// expect.
TEST(SerialEncoder, EachCommandSendsItsFieldsAndTakesItsAnswer)
{
    StorageRig rig(1000, 0, 54);
    ASSERT_TRUE(rig.Connect());
    rig.Storage().SetEncoderWord(0x0020, 0x4321);
    rig.Storage().SetEncoderAnswer(SerialEncoderCommandReadModel, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    rig.Storage().SetEncoderAnswer(SerialEncoderCommandReadSerialNumber, 2, {0x1111, 0x2222});

    const Words twelve(12, kSentinel);
    // The drive holds 12 answer words, but nine reach the array: the last three places keep the
    // sentinel although the reported size is 12.
    Words model(twelve);
    std::copy_n(Words{1, 2, 3, 4, 5, 6, 7, 8, 9}.begin(), 9, model.begin());
    const EncoderCase cases[] = {
        {"write memory at 0x0010",
         SerialEncoderCommandWriteMemory,
         0x0010,
         {0x1234, kSentinel},
         2,
         3,
         1,
         1,
         {0x1234, kSentinel},
         2,
         {0xFFFF, 0x0010, 1, 0x1234},
         4},
        {"read memory",
         SerialEncoderCommandReadMemory,
         0x0020,
         {0x5555, kSentinel},
         2,
         0,
         1,
         1,
         {0x4321, kSentinel},
         1,
         {0xFFFE, 0x0020, 1, 0x5555},
         1},
        {"read model keeps the fields of the last memory command",
         SerialEncoderCommandReadModel,
         0x0999,
         twelve,
         12,
         0,
         1,
         1,
         model,
         12,
         {1, 0x0020, 1, 0x5555},
         1},
        {"read model into an array of four",
         SerialEncoderCommandReadModel,
         0,
         Words(4, kSentinel),
         4,
         0,
         1,
         1,
         {1, 2, 3, 4},
         12,
         {1, 0x0020, 1, 0x5555},
         1},
        {"an address above 0xFFFF goes out as 0xFFFF",
         SerialEncoderCommandWriteMemory,
         0x10000,
         {7},
         1,
         0,
         1,
         1,
         {7},
         1,
         {0xFFFF, 0xFFFF, 1, 7},
         1},
        {"format memory polls 2000 times",
         SerialEncoderCommandFormatMemory,
         0,
         {kSentinel},
         1,
         2500,
         1,
         0,
         {kSentinel},
         1,
         {0xFFFC, 0xFFFF, 1, 7},
         2000},
        {"read model polls 20 times",
         SerialEncoderCommandReadModel,
         0,
         {kSentinel},
         1,
         25,
         1,
         0,
         {kSentinel},
         1,
         {1, 0xFFFF, 1, 7},
         20},
        {"an error status with bit 15",
         SerialEncoderCommandReadSignalPeriod,
         0,
         {kSentinel},
         1,
         0,
         0x8003,
         2,
         {kSentinel},
         1,
         {3, 0xFFFF, 1, 7},
         1},
        {"another status",
         SerialEncoderCommandReadSignalPeriod,
         0,
         {kSentinel},
         1,
         0,
         3,
         0,
         {kSentinel},
         1,
         {3, 0xFFFF, 1, 7},
         1},
        {"code 0 sends nothing", 0, 0, {kSentinel}, 1, 0, 1, 0, {kSentinel}, 1, {}, 0},
        {"code 6 sends nothing", 6, 0, {kSentinel}, 1, 0, 1, 0, {kSentinel}, 1, {}, 0},
        {"a memory command without room for its word",
         SerialEncoderCommandReadMemory,
         0,
         {kSentinel},
         0,
         0,
         1,
         0,
         {kSentinel},
         0,
         {},
         0},
    };
    for (const EncoderCase& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Storage().SetEncoderBusyPolls(c.busyPolls);
        rig.Storage().SetEncoderFinalStatus(c.finalStatus);
        // The list of commands grows over all rows, so a row is judged by what it adds.
        const std::size_t commandsBefore = rig.Storage().EncoderCommands().size();
        Words words = c.words;
        std::uint32_t size = c.size;
        EXPECT_EQ(rig.Session().SerialEncoderAccess(c.command, c.address, words.data(), &size), c.result);
        EXPECT_EQ(words, c.wordsAfter);
        EXPECT_EQ(size, c.sizeAfter);
        const auto commands = rig.Storage().EncoderCommands();
        // With nothing sent, the last command and the poll count would still be those of an
        // earlier row, so the checks below are skipped.
        if (c.sent.empty()) {
            EXPECT_EQ(commands.size(), commandsBefore);
            continue;
        }
        ASSERT_EQ(commands.size(), commandsBefore + 1);
        EXPECT_EQ(commands.back(), c.sent);
        // A successful command other than 0xFFFF and 0xFFFC costs one status read more than its
        // row lists. Read memory lists 1 and must show 2; the write with three busy polls lists 4
        // and must show 4.
        EXPECT_EQ(rig.Storage().StatusPollsSinceCommand(),
                  c.polls + (c.result == 1 && c.command != 0xFFFF && c.command != 0xFFFC ? 1u : 0u));
    }
    // The format row's call gave up after 2000 polls with result 0, yet the drive had carried the
    // format out.
    EXPECT_EQ(rig.Storage().EncoderWord(0x0010), 0u) << "the format cleared the encoder's memory";
}

TEST(SerialEncoder, TheFiveFieldAnswerHandsOnTheBlocksEarlierWords)
{
    StorageRig rig(1000, 0, 45);
    ASSERT_TRUE(rig.Connect());
    // Nine words are on offer, but at this level three arrive. The other six places are
    // overwritten with zeros, so they show neither the sentinel nor the drive's 4 to 9; no earlier
    // command on this rig has left other words to hand on.
    rig.Storage().SetEncoderAnswer(SerialEncoderCommandReadSerialNumber, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Words words(9, kSentinel);
    std::uint32_t size = 9;
    ASSERT_EQ(rig.Session().SerialEncoderAccess(SerialEncoderCommandReadSerialNumber, 0, words.data(), &size), 1u);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(words, (Words{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
